#pragma once
// Runs the kestrel program as a child process and reports how it ended: exit status or
// signal, what it printed, and its peak memory.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::testing {

struct ChildResult {
    bool started = false;
    bool exited = false;         // ended by exit(); `status` holds the exit status
    int status = -1;
    int signal = 0;              // the signal that ended it, when it did not exit
    bool timedOut = false;       // killed after the time allowed
    long peakKiB = 0;            // largest resident set (ru_maxrss of the child); an upper
                                 // bound: it includes what the test held when it forked
    long baselineKiB = 0;        // the test's own resident set at the fork
    std::string out;
    std::string err;
};

// $KESTREL_BINARY_DIR/bin/kestrel.
std::filesystem::path kestrelProgram();

// Runs the program with `arguments` (argv[1] ...), stdin from /dev/null. The child is killed
// when it has not finished within `allowed`.
ChildResult runKestrel(const std::vector<std::string>& arguments,
                       std::chrono::seconds allowed = std::chrono::seconds(120));

// One line for failure messages: "exit 2", "signal 11", "timed out"; with the peak memory
// and what it wrote on stderr.
std::string describe(const ChildResult& result);

// Peak memory every hostile case must stay under.
inline constexpr long kPeakLimitKiB = 256 * 1024;

// True when the build runs under AddressSanitizer, which inflates resident memory.
constexpr bool underAddressSanitizer()
{
#ifdef KESTREL_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

}  // namespace kestrel::testing
