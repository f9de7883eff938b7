// A small design cut short at every byte offset: refused with a reason every time, in process
// for every length and through the program for a sample of them.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "tests/hostile/child_process.h"
#include "tests/hostile/expectations.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(Truncation, EveryShorterLengthIsRefusedWithAReason)
{
    ScratchFolder scratch;
    const fs::path design = scratch / "design.psd";
    const Bytes full = smallDesign();
    writeBytes(design, full);
    FileSpec spec;
    pathToFileSpec(design.string(), spec);

    // Shrinking one file from the end keeps this to one write.
    std::set<std::string> reasons;
    int accepted = 0;
    std::size_t refused = 0;
    // The test compares before it decrements, so the first cut is one byte short of the full size
    // and the last leaves 0 bytes; the full length is not tried.
    for (std::size_t length = full.size(); length-- > 0;) {
        fs::resize_file(design, length);
        MenuDesign menu;
        std::string reason;
        const bool ok = analyzeDesign(spec, menu, &reason);
        if (ok || reason.empty()) {
            ADD_FAILURE() << "cut at " << length << " of " << full.size() << " bytes: "
                          << (ok ? "accepted" : "refused without a reason");
            // Counts refusals without a reason as well as acceptances, and gives up at the sixth
            // so that a broken reader does not flood the log.
            if (++accepted > 5) {
                break;
            }
            continue;
        }
        ++refused;
        // Cutting at the first digit folds reasons that differ only in a number, such as an
        // offset, into one entry. A reason without digits is kept whole.
        reasons.insert(reason.substr(0, reason.find_first_of("0123456789")));
    }
    std::printf("[ info ] %zu of %zu lengths refused; reasons (up to the first number):\n", refused,
                full.size());
    for (const std::string& r : reasons) {
        std::printf("           %s\n", r.c_str());
    }
}

TEST(Truncation, SampleThroughTheProgramExitsTwoWithTheFileNamed)
{
    ScratchFolder scratch;
    const Bytes full = smallDesign();
    // Byte 26 is the end of the fixed header and 30 the end of the colour mode length. The set
    // drops any twelfth added below that equals one of these.
    std::set<std::size_t> lengths = {0, 1, 3, 4, 25, 26, 30, 34, 38, full.size() - 1};
    for (std::size_t i = 1; i < 12; ++i) {
        lengths.insert(full.size() * i / 12);
    }
    long worst = 0;
    for (std::size_t length : lengths) {
        const fs::path design = scratch / ("cut-" + std::to_string(length) + ".psd");
        writeBytes(design, Bytes(full.begin(), full.begin() + std::ptrdiff_t(length)));
        const ProgramResult r = runKestrel({"generate", design.string(), (scratch / "out").string()});
        EXPECT_TRUE(refusedWith(r, design, "")) << "cut at " << length;
        // The cuts share one output path and nothing removes it, so once a cut creates the folder,
        // the later ones fail here too.
        EXPECT_FALSE(fs::exists(scratch / "out"));
        worst = std::max(worst, r.peakKiB);
    }
    std::printf("[ info ] %zu cuts through the program; peak memory at most %ld MiB\n",
                lengths.size(), worst / 1024);
}

}  // namespace
}  // namespace kestrel::testing
