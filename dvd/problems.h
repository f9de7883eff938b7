#pragma once
// What the inputs of a disc make of it: every problem `kestrel dvd` finds in its options, pages,
// films and tools, with its kind, and the exit status the kinds give.

#include <string>
#include <vector>

namespace kestrel::dvd {

enum class ProblemKind {
    Warning,       // the disc is made; the user should know
    Refused,       // an input cannot make a disc (exit status 2)
    Usage,         // the command line names something that is not there (exit status 64)
    Unavailable,   // a tool the build runs is not installed (exit status 69)
};

struct Problem {
    ProblemKind kind = ProblemKind::Warning;
    std::string text;   // for the user, without the program's name
};
using Problems = std::vector<Problem>;

bool hasKind(const Problems& problems, ProblemKind kind);

// Whether any problem ends the run: any of a kind other than Warning.
bool refuses(const Problems& problems);

// The exit status the problems give (core/exit_status.h): Usage over Unavailable over Refused;
// kExitOk for warnings alone.
int exitStatusOf(const Problems& problems);

void append(Problems& to, const Problems& from);

}  // namespace kestrel::dvd
