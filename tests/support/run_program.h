#pragma once
// Runs a program as a child process, the way the tests run the real kestrel: arguments as a
// list (no shell), an environment, a working folder, standard input and a time limit. It
// reports how the child ended (exit status or signal), what it printed and its peak memory.

#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for QString values.
void PrintTo(const QString& text, std::ostream* os);

namespace kestrel::testing {

struct ProgramResult;

struct RunOptions {
    // Variables to set (a value) or to remove (std::nullopt) from the test's own environment.
    std::map<std::string, std::optional<std::string>> environment;
    // Without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed before
    // `environment` applies (the commands need none).
    bool headless = true;
    std::filesystem::path workingFolder;   // empty: the test's own
    std::string input;                     // standard input; empty: /dev/null
    std::chrono::seconds timeout{120};     // then the child is killed
    // Asked while the child runs (at least once a second), with what it has printed so far: a
    // signal number to send it (once), or 0 for none yet.
    std::function<int(const ProgramResult& soFar)> signalWhen;
    // The child leads a process group of its own, and the signal goes to the whole group, as a
    // terminal's Ctrl-C does.
    bool processGroup = false;
};

struct ProgramResult {
    bool started = false;
    bool exited = false;         // ended by exit(); `status` holds the exit status
    int status = -1;
    int signal = 0;              // the signal that ended it, when it did not exit
    int sentSignal = 0;          // the signal sent through RunOptions::signalWhen, if any
    bool timedOut = false;       // killed after the time allowed
    long peakKiB = 0;            // largest resident set (ru_maxrss of the child); an upper
                                 // bound: it includes what the test held when it forked
    long baselineKiB = 0;        // the test's own resident set at the fork
    std::string out;
    std::string err;

    QString outText() const { return QString::fromUtf8(out.data(), qsizetype(out.size())); }
    QString errText() const { return QString::fromUtf8(err.data(), qsizetype(err.size())); }
};

// $KESTREL_BINARY_DIR/bin/NAME: a program of this build.
std::filesystem::path builtProgram(const std::string& name = "kestrel");

// Runs `program` with `arguments` (argv[1] ...); a bare name is looked up in PATH. A run that cannot start or does not end in
// time is also a test failure (ADD_FAILURE) that names the program, the arguments and what
// it wrote on stderr.
ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const RunOptions& options = {});
ProgramResult runProgram(const std::filesystem::path& program, const QStringList& arguments,
                         const RunOptions& options = {});

// One line for failure messages: "exit 2", "signal 11", "timed out"; with the peak memory
// and what it wrote on stderr.
std::string describe(const ProgramResult& result);

}  // namespace kestrel::testing
