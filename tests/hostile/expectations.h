#pragma once
// What every run of the program on a hostile design must show.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/hostile/child_process.h"

namespace kestrel::testing {

// Ended by itself (no signal, no hang) within the memory limit (not checked under ASan).
inline ::testing::AssertionResult endedCleanly(const ProgramResult& r)
{
    if (!r.started || r.timedOut || !r.exited) {
        return ::testing::AssertionFailure() << describe(r);
    }
    if (!underAddressSanitizer() && r.peakKiB >= kPeakLimitKiB) {
        return ::testing::AssertionFailure()
               << "peak memory " << r.peakKiB / 1024 << " MiB, over the limit; " << describe(r);
    }
    return ::testing::AssertionSuccess();
}

// Refused: exit status 2 and one line "<design>: <reason>" on stderr naming `fragment`.
inline ::testing::AssertionResult refusedWith(const ProgramResult& r, const std::filesystem::path& design,
                                              const std::string& fragment)
{
    if (auto clean = endedCleanly(r); !clean) {
        return clean;
    }
    const std::string prefix = design.string() + ": ";
    if (r.status != 2 || r.err.rfind(prefix, 0) != 0 || r.err.size() <= prefix.size() + 1 ||
        r.err.find(fragment) == std::string::npos) {
        return ::testing::AssertionFailure()
               << "expected exit 2 and \"" << prefix << "...\" naming \"" << fragment
               << "\"; got " << describe(r);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kestrel::testing
