#include "app/interactive.h"

#include <cstdio>

#include "app/cli.h"

namespace kestrel {

int runInteractive(int /*argc*/, char** /*argv*/)
{
    std::fputs("kestrel: the interactive run is not built yet; see 'kestrel --help' for the "
               "commands that work without a window\n",
               stderr);
    return kExitUsage;
}

}  // namespace kestrel
