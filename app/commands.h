#pragma once
// The headless commands. Each prints its results on stdout, problems on stderr, and returns
// the exit status.

#include <memory>
#include <string>
#include <vector>

class QCoreApplication;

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

struct DvdOptions {
    std::vector<std::string> pages;     // design files or asset folders, UTF-8, as given
    std::string folderPath;
    std::vector<std::string> titles;    // --title values
    std::vector<std::string> texts;     // --text values
    bool placeholderTitles = false;
    bool kitOnly = false;
    bool bakeNormal = false;
    std::string iso;
    bool quiet = false;
};
int runDvdCommand(const DvdOptions& options);
// The application object of the dvd command: a GUI application (it draws text) on Qt's
// offscreen platform, so that no display is needed.
std::unique_ptr<QCoreApplication> makeDvdApplication(int& argc, char** argv);

}  // namespace kestrel
