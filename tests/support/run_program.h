#pragma once
// Runs a program as a child process, the way the tests run the real kestrel: arguments as a
// list (no shell), an environment, a working folder, standard input and a time limit. It
// reports how the child ended (exit status or signal), what it printed and its peak memory.
// runProgram waits for the end; RunningProgram lets a test work beside the child while it runs
// (press keys in its windows, talk to a server it started) and then wait for it.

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

// A child started at construction, as runProgram starts it; the test goes on beside it. Its
// output is read whenever the test waits on it. RunOptions::timeout counts from the start.
// A child still running when the object goes is killed.
class RunningProgram {
public:
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const RunOptions& options = {});
    RunningProgram(const std::filesystem::path& program, const QStringList& arguments,
                   const RunOptions& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // What is known so far: whether it started, what it printed, how it ended once it has.
    const ProgramResult& result() const { return result_; }
    bool ended() const;

    // Reads the child's output for at most `wait`; true once the child has ended.
    bool waitForEnd(std::chrono::milliseconds wait);
    // Reads the child's output until `until` holds for what it printed (true), or the child
    // closes its outputs or `wait` passes (false).
    bool waitForOutput(const std::function<bool(const ProgramResult& soFar)>& until,
                       std::chrono::milliseconds wait);
    // Sends a signal to a child that has not ended (to its group with RunOptions::processGroup).
    void signal(int number);
    // Waits for the end until the time allowed is up, then kills the child (a test failure,
    // as in runProgram), and gives the result.
    ProgramResult finish();
    // Ends a child that has not ended: `number`, then SIGKILL once `grace` has passed.
    ProgramResult stop(int number, std::chrono::milliseconds grace);

private:
    // Reads and feeds until `done`, the end of the outputs or `deadline`; true for `done`.
    bool pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    void reap();
    // Where signals go: the child, or its process group (RunOptions::processGroup).
    int signalled() const;

    std::string commandLine_;
    RunOptions options_;
    ProgramResult result_;
    int pid_ = -1;
    int fds_[3] = {-1, -1, -1};   // the child's stdout, stderr and stdin
    std::size_t fed_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool reaped_ = false;
};

}  // namespace kestrel::testing
