#pragma once
// The headless commands. Each prints its results on stdout, problems on stderr, and returns
// the exit status.

#include <string>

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

}  // namespace kestrel
