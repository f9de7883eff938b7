/*
 * Answers questions about a list of problems by scanning their kinds; an empty list refuses
 * nothing and gives kExitOk.
 */
#include "dvd/problems.h"

#include <algorithm>

#include "core/exit_status.h"

namespace kestrel::dvd {

bool hasKind(const Problems& problems, ProblemKind kind)
{
    return std::any_of(problems.begin(), problems.end(), [kind](const Problem& p) { return p.kind == kind; });
}

bool refuses(const Problems& problems)
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem& p) { return p.kind != ProblemKind::Warning; });
}

int exitStatusOf(const Problems& problems)
{
    // The order of the tests is the precedence: a list with Refused and Usage gives kExitUsage,
    // wherever they stand in it.
    return hasKind(problems, ProblemKind::Usage)         ? kExitUsage
           : hasKind(problems, ProblemKind::Unavailable) ? kExitUnavailable
           : hasKind(problems, ProblemKind::Refused)     ? kExitDesignRefused
                                                          : kExitOk;
}

// The two lists must be different objects: insert may not take its range from the vector it grows.
void append(Problems& to, const Problems& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace kestrel::dvd
