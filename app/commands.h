#pragma once
// The headless commands. Each prints its results on stdout, problems on stderr, and returns
// the exit status.

#include <string>
#include <vector>

#include "dvd/dvd_options.h"   // the dvd command's options (standard library only)

namespace kestrel {

struct GenerateOptions {
    std::string designPath;   // UTF-8, as given
    std::string folderPath;
    bool quiet = false;
};
int runGenerateCommand(const GenerateOptions& options);

struct InspectOptions {
    std::string designPath;
    bool json = false;
};
int runInspectCommand(const InspectOptions& options);

struct CheckOptions {
    std::string designPath;
    bool json = false;
};
// Exit status: 0 no errors or warnings, 3 warnings only, 4 errors, 2 refused.
int runCheckCommand(const CheckOptions& options);
using dvd::DvdOptions;

// The dvd command's line: its options, and the disc project it builds or saves.
struct DvdCommand {
    DvdOptions options;    // as given on the command line (paths as typed)
    std::string project;   // `kestrel dvd PROJECT.kdisc [OUTDIR]`: the project built; "" none
    std::string save;      // --save PROJECT.kdisc: the disc saved as a project; "" none
    // The flags turned off (--no-placeholder-titles: "placeholder-titles"), a project's left out.
    std::vector<std::string> flagsOff;
};
// runDvdCommand and the dvd application object are in app/gui/dvd_command.h: dvd draws text
// and writes pictures with Qt's GUI library.

}  // namespace kestrel
