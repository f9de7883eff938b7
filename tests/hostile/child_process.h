#pragma once
// The hostile cases run the program of this build through tests/support/run_program.h and
// keep its peak memory under one limit.

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace kestrel::testing {

// `kestrel ARGUMENTS`, stdin from /dev/null; killed when it has not finished within `allowed`.
inline ProgramResult runKestrel(const std::vector<std::string>& arguments,
                                std::chrono::seconds allowed = std::chrono::seconds(120))
{
    RunOptions options;
    options.timeout = allowed;
    return runProgram(builtProgram(), arguments, options);
}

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
