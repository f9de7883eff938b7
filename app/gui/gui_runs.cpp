// The entry point of the kestrel-gui module (app/gui_module.h).

#include <QCoreApplication>

#include "app/commands.h"
#include "app/gui/disc_run.h"
#include "app/gui/dvd_command.h"
#include "app/gui/interactive.h"
#include "app/gui_module.h"

namespace {

// Gives the main program one table of the GUI's entry functions, headed by the interface number
// and version that openModule compares before accepting it.
QCoreApplication* makeDvdApplicationObject(int& argc, char** argv)
{
    // release() gives up ownership, so the caller must delete the object.
    return kestrel::makeDvdApplication(argc, argv).release();
}

}  // namespace

extern "C" Q_DECL_EXPORT const kestrel::GuiRuns* kestrel_gui_runs()
{
    // Static because openGuiModule keeps the pointer for later calls; filled by position, so the
    // order must match GuiRuns.
    static const kestrel::GuiRuns runs{
        kestrel::kGuiInterface,
        KESTREL_VERSION,
        kestrel::runInteractive,
        makeDvdApplicationObject,
        kestrel::runDvdCommand,
        kestrel::runDiscWindow,
        kestrel::showStartProblem,
    };
    return &runs;
}
