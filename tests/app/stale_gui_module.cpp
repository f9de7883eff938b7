// A GUI module of another build: its entry point answers with an interface this program does
// not know. The program must refuse it without calling anything in it.

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "app/gui_module.h"

namespace {

int mustNotBeCalled(int /*argc*/, char** /*argv*/)
{
    std::fputs("the program called a module of another build\n", stderr);
    std::abort();
}

}  // namespace

extern "C" Q_DECL_EXPORT const kestrel::GuiRuns* kestrel_gui_runs()
{
    static const kestrel::GuiRuns runs{kestrel::kGuiInterface + 1, "0.0.1", mustNotBeCalled,
                                       nullptr, nullptr, mustNotBeCalled, nullptr};
    return &runs;
}
