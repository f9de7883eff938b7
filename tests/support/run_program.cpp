/*
 * Forks and executes a child, moves its input and output through pipes, and turns its end into a
 * ProgramResult. Construction builds the argument and environment arrays, opens the pipes, forks,
 * and waits just long enough to learn whether the exec worked. The waiting methods then go through
 * pump(), which polls the three pipe ends in fds_ and hands over to reap() once both outputs are
 * closed. The flag reaped_ is the shared state that says no child is left to signal or wait for.
 * The runProgram overloads are a construction followed by finish().
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

// Stands in the global namespace because QString does: GoogleTest finds PrintTo through the
// argument's own namespace.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kestrel::testing {

namespace {

// Resets the descriptor to -1, the mark for "closed" throughout, so a second call does nothing and
// pump() leaves the entry out of its poll set.
void closeQuietly(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The resident set of this process now, from /proc/self/statm.
long residentKiB()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return 0;
    }
    long pages = 0;
    long resident = 0;
    // The second number in statm is the resident size in pages. With 4096-byte pages, 2560 pages
    // give 2560 * 4 = 10240 KiB. An unreadable file gives 0.
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The test's environment with the options applied, as NAME=VALUE entries.
std::vector<std::string> childEnvironment(const RunOptions& options)
{
    std::map<std::string, std::optional<std::string>> changes;
    if (options.headless) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            changes[name] = std::nullopt;
        }
    }
    // Applied after the headless removals, so a test can stay headless and still set
    // QT_QPA_PLATFORM itself.
    for (const auto& [name, value] : options.environment) {
        changes[name] = value;
    }
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Drops inherited entries that are to be removed as well as those to be replaced; the new
        // values follow below, so a changed name does not appear twice.
        if (changes.count(entry.substr(0, entry.find('='))) == 0) {
            entries.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            entries.push_back(name + "=" + *value);
        }
    }
    return entries;
}

// The result points into the strings of `texts`, which must outlive it and stay unchanged until
// the exec. The closing null marks the end of the array for exec.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& t : texts) {
        result.push_back(t.data());
    }
    result.push_back(nullptr);
    return result;
}

std::string commandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::string text = program.string();
    for (const std::string& a : arguments) {
        text += " '" + a + "'";
    }
    return text;
}

}  // namespace

std::filesystem::path builtProgram(const std::string& name)
{
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return std::filesystem::path(dir != nullptr ? dir : ".") / "bin" / name;
}

ProgramResult runProgram(const std::filesystem::path& program, const QStringList& arguments,
                         const RunOptions& options)
{
    std::vector<std::string> list;
    for (const QString& a : arguments) {
        list.push_back(a.toStdString());
    }
    return runProgram(program, list, options);
}

ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const RunOptions& options)
{
    return RunningProgram(program, arguments, options).finish();
}

RunningProgram::RunningProgram(const std::filesystem::path& program, const QStringList& arguments,
                               const RunOptions& options)
    : RunningProgram(program,
                     [&arguments] {
                         std::vector<std::string> list;
                         for (const QString& a : arguments) {
                             list.push_back(a.toStdString());
                         }
                         return list;
                     }(),
                     options)
{
}

RunningProgram::RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const RunOptions& options)
    : commandLine_(commandLine(program, arguments)), options_(options)
{
    // These arrays and `folder` are built before the fork, so the child has nothing left to
    // allocate between fork and exec.
    std::vector<std::string> argvTexts{program.string()};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = childEnvironment(options);
    std::vector<char*> argv = pointers(argvTexts);
    std::vector<char*> envp = pointers(envTexts);
    const std::string folder = options.workingFolder.string();
    const bool feeds = !options.input.empty();

    // stdout, stderr, stdin, and one that carries the errno of a failed chdir or exec.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int inPipe[2] = {-1, -1};
    int execPipe[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the executed program; the copies dup2 makes on 0, 1 and
    // 2 lose the flag and stay open. On failure, pairs not yet opened still hold -1 and are
    // skipped by the closing loop.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
        ::pipe2(execPipe, O_CLOEXEC) != 0 || (feeds && ::pipe2(inPipe, O_CLOEXEC) != 0)) {
        result_.err = std::string("pipe: ") + std::strerror(errno);
        ADD_FAILURE() << commandLine_ << " could not be started: " << result_.err;
        for (int* pair : {outPipe, errPipe, inPipe, execPipe}) {
            closeQuietly(pair[0]);
            closeQuietly(pair[1]);
        }
        // Marks that there is no child. Otherwise the destructor would call kill with the initial
        // pid_ of -1, which addresses every process the test may signal.
        reaped_ = true;
        return;
    }
    if (feeds) {
        // A child that exits before reading all its input must not end the test, and one
        // busy writing its output must not stall the feeding.
        ::signal(SIGPIPE, SIG_IGN);
        ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    // fork + exec rather than posix_spawn: a vfork-style spawn shares the test's memory
    // until the exec, and the kernel then counts the test's own high-water mark in the
    // child's ru_maxrss. After a fork it counts only what the test holds at that moment.
    const int devNull = feeds ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    result_.baselineKiB = residentKiB();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (options.processGroup) {
            ::setpgid(0, 0);
        }
        ::dup2(feeds ? inPipe[0] : devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // The folder changes before the exec, so a relative program path with a slash is resolved
        // from the working folder. A bare name is searched in the test's own PATH, not in one set
        // through the options. Both calls leave their errno for the lines below, which are reached
        // only on failure.
        if (folder.empty() || ::chdir(folder.c_str()) == 0) {
            ::execvpe(argv[0], argv.data(), envp.data());
        }
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(execPipe[1], &error, sizeof error);
        ::_exit(127);
    }
    if (options.processGroup && pid > 0) {
        ::setpgid(pid, pid);   // here as well, so that the group exists before any signal
    }
    // The parent must give up its copies of the child's ends: while it held a write end, the read
    // from execPipe below and the reads in pump() would not see the end of the data.
    closeQuietly(outPipe[1]);
    closeQuietly(errPipe[1]);
    closeQuietly(execPipe[1]);
    closeQuietly(inPipe[0]);
    if (devNull >= 0) {
        ::close(devNull);
    }
    fds_[0] = outPipe[0];
    fds_[1] = errPipe[0];
    fds_[2] = inPipe[1];
    if (pid < 0) {
        result_.err = std::string("fork: ") + std::strerror(errno);
        closeQuietly(execPipe[0]);
        for (int& fd : fds_) {
            closeQuietly(fd);
        }
        reaped_ = true;
        ADD_FAILURE() << commandLine_ << " could not be started: " << result_.err;
        return;
    }
    pid_ = pid;
    deadline_ = std::chrono::steady_clock::now() + options.timeout;
    int execError = 0;
    // Blocks until the exec is decided. A successful exec closes the child's write end, so read
    // returns 0; a failed chdir or exec delivers a whole int, the errno.
    const bool execFailed = ::read(execPipe[0], &execError, sizeof execError) == sizeof execError;
    closeQuietly(execPipe[0]);
    result_.started = !execFailed;
    if (execFailed) {
        // Collects the child's exit with 127, so `exited` and `status` are filled here too;
        // `started` being false tells this from a program that itself exits with 127.
        reap();
        result_.err = (folder.empty() ? std::string() : "in " + folder + ": ") + std::strerror(execError);
        ADD_FAILURE() << commandLine_ << " could not be started: " << result_.err;
    }
}

RunningProgram::~RunningProgram()
{
    if (!reaped_) {
        ::kill(signalled(), SIGKILL);
        reap();
    }
}

bool RunningProgram::ended() const
{
    return reaped_;
}

int RunningProgram::signalled() const
{
    // A negative number makes kill address a process group. setpgid gave the group the child's pid
    // as its id, so pid 4711 is reached as -4711.
    return options_.processGroup ? -pid_ : pid_;
}

// Returns true with the child left running when `done` holds, and false when the deadline passes.
// Closed outputs lead to reap(), so callers check reaped_ to tell an ended child from an expired
// wait. An open stdin alone does not keep the loop going.
bool RunningProgram::pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    std::string* sinks[2] = {&result_.out, &result_.err};
    while (fds_[0] >= 0 || fds_[1] >= 0) {
        if (done()) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd polled[3];
        nfds_t count = 0;
        int which[3];
        for (int i = 0; i < 3; ++i) {
            if (fds_[i] >= 0) {
                polled[count] = pollfd{fds_[i], short(i == 2 ? POLLOUT : POLLIN), 0};
                // Maps a poll slot back to its index in fds_. With stdout closed and the other two
                // open, slots 0 and 1 stand for entries 1 and 2.
                which[count++] = i;
            }
        }
        // Sleeps at most a second even if the child is silent, so that `done` and signalWhen are
        // asked again; the limit also keeps the value within int.
        const int ready = ::poll(polled, count, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (nfds_t k = 0; k < count && ready > 0; ++k) {
            const int i = which[k];
            if (polled[k].revents == 0) {
                continue;
            }
            if (i == 2) {
                const std::string& input = options_.input;
                const ssize_t n = (polled[k].revents & POLLOUT) != 0
                                      ? ::write(fds_[2], input.data() + fed_, input.size() - fed_)
                                      : -1;
                if (n > 0) {
                    // The non-blocking pipe may take just part of the input: if 65536 of 100000
                    // bytes go in, the next write starts at 65536 and offers 34464.
                    fed_ += std::size_t(n);
                }
                // Closing stdin after the last byte gives the child its end of input. A write
                // error such as EPIPE also stops the feeding, while the outputs are still read.
                if ((n < 0 && errno != EINTR && errno != EAGAIN) || fed_ == input.size()) {
                    closeQuietly(fds_[2]);
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(polled[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // End of data or a real error takes the pipe out of the poll set; left in, a
                // hung-up pipe would make poll return at once on each round.
                closeQuietly(fds_[i]);
            }
        }
        // Asked after the reads, so it sees the newest output; a non-zero sentSignal keeps it from
        // firing twice.
        if (options_.signalWhen && result_.sentSignal == 0) {
            const int number = options_.signalWhen(result_);
            if (number != 0) {
                ::kill(signalled(), number);
                result_.sentSignal = number;
            }
        }
    }
    // The outputs are closed: the child has ended or is about to.
    const bool wanted = done();
    reap();
    return wanted;
}

// Closes the pipes, dropping output not yet read, then blocks until the child ends; callers that
// cut a run short therefore send SIGKILL first. Repeated calls return early, since a pid can be
// waited for once.
void RunningProgram::reap()
{
    for (int& fd : fds_) {
        closeQuietly(fd);
    }
    if (reaped_) {
        return;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // wait4 reports the usage of this one child, and Linux gives ru_maxrss in KiB, the unit of
    // baselineKiB.
    result_.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result_.exited = true;
        result_.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result_.signal = WTERMSIG(status);
    }
}

bool RunningProgram::waitForEnd(std::chrono::milliseconds wait)
{
    if (!reaped_) {
        pump([] { return false; }, std::chrono::steady_clock::now() + wait);
    }
    return reaped_;
}

bool RunningProgram::waitForOutput(const std::function<bool(const ProgramResult& soFar)>& until,
                                   std::chrono::milliseconds wait)
{
    if (reaped_) {
        return until(result_);
    }
    return pump([&] { return until(result_); }, std::chrono::steady_clock::now() + wait);
}

void RunningProgram::signal(int number)
{
    // Once the child is reaped, the system may give its pid to another process, so no signal is
    // sent after that.
    if (!reaped_) {
        ::kill(signalled(), number);
    }
}

ProgramResult RunningProgram::finish()
{
    if (!reaped_) {
        // Uses the deadline set at construction: with a timeout of 120 s and 30 s spent in earlier
        // waits, 90 s remain. A call after the end just returns the stored result.
        pump([] { return false; }, deadline_);
    }
    if (!reaped_) {
        result_.timedOut = true;
        ::kill(signalled(), SIGKILL);
        reap();
        ADD_FAILURE() << commandLine_ << " did not end within " << options_.timeout.count()
                      << " s and was killed; stderr: " << result_.err;
    }
    return result_;
}

ProgramResult RunningProgram::stop(int number, std::chrono::milliseconds grace)
{
    // Unlike finish(), running out of time here is neither a test failure nor recorded as
    // timedOut; a child killed after the grace shows up as signal 9.
    if (!reaped_) {
        ::kill(signalled(), number);
        pump([] { return false; }, std::chrono::steady_clock::now() + grace);
    }
    if (!reaped_) {
        ::kill(signalled(), SIGKILL);
        reap();
    }
    return result_;
}

std::string describe(const ProgramResult& result)
{
    std::string text;
    // The order matters: a failed start also has `exited` set, and a timed-out child also has a
    // signal, so the more telling cases are tested first.
    if (!result.started) {
        text = "not started";
    } else if (result.timedOut) {
        text = "timed out";
    } else if (result.exited) {
        text = "exit " + std::to_string(result.status);
    } else {
        text = "signal " + std::to_string(result.signal);
    }
    text += ", peak " + std::to_string(result.peakKiB / 1024) + " MiB (the test held " +
            std::to_string(result.baselineKiB / 1024) + " MiB at the fork)";
    text += "; stderr: " + (result.err.empty() ? std::string("(nothing)") : result.err);
    return text;
}

}  // namespace kestrel::testing
