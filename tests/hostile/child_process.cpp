/*
 * Runs the built program as a child process, collects its stdout and stderr through two pipes, and
 * records how it ended and how much memory it used. The result is filled in order: the baseline
 * just before the fork, the output while the child runs, the exit status or signal and the peak
 * once it has been reaped. A failure to make the pipes or to fork returns early with the reason in
 * the error text and the result still marked as not started. describe() turns such a result into
 * text for test messages.
 */
#include "tests/hostile/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kestrel::testing {

namespace {

// The -1 left behind makes a second call harmless and tells the read loop which pipes are still
// open.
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
    // The second number is the resident page count: 500 pages of 4096 bytes give 500 * 4 = 2000
    // KiB.
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

}  // namespace

std::filesystem::path kestrelProgram()
{
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return std::filesystem::path(dir != nullptr ? dir : ".") / "bin" / "kestrel";
}

ChildResult runKestrel(const std::vector<std::string>& arguments, std::chrono::seconds allowed)
{
    ChildResult result;
    const std::string program = kestrelProgram().string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec drops the original pipe ends in the child; the copies dup2 puts on 1 and 2 do
    // not inherit the flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // fork + exec rather than posix_spawn: a vfork-style spawn shares the test's memory
    // until the exec, and the kernel then counts the test's own high-water mark in the
    // child's ru_maxrss. After a fork it counts only what the test holds at that moment.
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    result.baselineKiB = residentKiB();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    // The parent must give up its write ends, or reading would never see end of file after the
    // child exits.
    closeQuietly(outPipe[1]);
    closeQuietly(errPipe[1]);
    if (devNull >= 0) {
        ::close(devNull);
    }
    if (pid < 0) {
        result.err = std::string("fork: ") + std::strerror(errno);
        closeQuietly(outPipe[0]);
        closeQuietly(errPipe[0]);
        return result;
    }
    result.started = true;

    // Read both pipes until they close or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + allowed;
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    while (fds[0] >= 0 || fds[1] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd polled[2];
        nfds_t count = 0;
        int which[2];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                polled[count] = pollfd{fds[i], POLLIN, 0};
                // Maps a poll slot back to its pipe: once stdout is closed, slot 0 holds stderr
                // and which[0] is 1.
                which[count++] = i;
            }
        }
        const int ready = ::poll(polled, count, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (nfds_t k = 0; k < count && ready > 0; ++k) {
            // A hang-up can arrive while data is still buffered, so it leads to a read as well;
            // the pipe is closed only when that read returns 0 or fails with something other than
            // EINTR.
            if ((polled[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(polled[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[which[k]]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                closeQuietly(fds[which[k]]);
            }
        }
    }
    closeQuietly(fds[0]);
    closeQuietly(fds[1]);

    int status = 0;
    rusage usage{};
    // wait4 also returns the resource usage of this one child; Linux gives ru_maxrss in KiB.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string describe(const ChildResult& result)
{
    std::string text;
    if (!result.started) {
        // The time limit is tested before the signal, since a child killed for it also ends by
        // SIGKILL.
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
