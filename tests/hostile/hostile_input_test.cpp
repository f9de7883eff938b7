// Hostile design files through the real program: each is refused with a reason (or, where the
// file is a sound if odd design, handled), never a crash or a hang, and within the memory limit.
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/hostile/child_process.h"
#include "tests/hostile/expectations.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

struct HostileCase {
    const char* name;
    // Makes the design at the path given (a file, or something else).
    std::function<void(const fs::path&)> make;
    int status;             // expected exit status
    const char* fragment;   // part of the reason (exit 2) or of every failure line (exit 1)
};

void bytesOf(const fs::path& path, const Bytes& bytes) { writeBytes(path, bytes); }

const HostileCase kCases[] = {
    {"EmptyFile", [](const fs::path& p) { bytesOf(p, {}); }, 2, "not a Photoshop document"},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, 2, "not a regular file"},
    {"MissingFile", [](const fs::path&) {}, 2, "cannot be found"},
    {"Canvas30000Square", [](const fs::path& p) { bytesOf(p, bareCanvas(30000, 30000, false)); }, 2,
     "30000 x 30000"},
    {"Psb300000Square", [](const fs::path& p) { bytesOf(p, bareCanvas(300000, 300000, true)); }, 2,
     "300000 x 300000"},
    {"Psd300000Square", [](const fs::path& p) { bytesOf(p, bareCanvas(300000, 300000, false)); }, 2,
     "300000 x 300000"},
    {"HundredThousandEmptyLayers", [](const fs::path& p) { bytesOf(p, emptyLayers(100000)); }, 2,
     "compression"},
    {"GroupsNested10000DeepAroundOneLayer",
     [](const fs::path& p) { bytesOf(p, nestedGroups(10000, false)); }, 2, "holds 2 images"},
    {"MenuInsideGroupsNested10000Deep",
     [](const fs::path& p) { bytesOf(p, nestedGroups(10000, true)); }, 0, ""},
    {"RleRowOverrunInButtonAreas", [](const fs::path& p) { bytesOf(p, rleRowOverrun(4)); }, 2,
     "row"},
    // Image 5 is drawn only by generation: its pictures are reported, and the rest of the set is
    // held back with them.
    {"RleRowOverrunInButtonArtwork", [](const fs::path& p) { bytesOf(p, rleRowOverrun(5)); }, 1,
     "image 5 could not be read: layer 4 'Button artwork': RLE data overruns row 0"},
    {"ZipInflatesBeyondChannelInButtonAreas",
     [](const fs::path& p) { bytesOf(p, zipOverflow(4, std::size_t(64) << 20)); }, 2, "ZIP"},
    {"ZipInflatesBeyondChannelInButtonArtwork",
     [](const fs::path& p) { bytesOf(p, zipOverflow(5, std::size_t(64) << 20)); }, 1,
     "image 5 could not be read: layer 4 'Button artwork': ZIP data holds more"},
    {"Canvas640x480", [](const fs::path& p) { writeMenuFixture(menuFixture(640, 480), p); }, 2,
     "720 × 480"},
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsWithItsOutcome)
{
    const HostileCase& c = GetParam();
    ScratchFolder scratch;
    const fs::path design = scratch / "design.psd";
    const fs::path out = scratch / "out";
    c.make(design);

    const ProgramResult r = runKestrel({"generate", design.string(), out.string()});
    std::printf("[ case ] %s: %s\n", c.name, describe(r).c_str());
    if (c.status == 2) {
        EXPECT_TRUE(refusedWith(r, design, c.fragment));
        EXPECT_FALSE(fs::exists(out)) << "a refused design must leave no output folder";
        return;
    }
    EXPECT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, c.status) << describe(r);
    if (c.status == 0) {
        EXPECT_TRUE(fs::exists(out / "GP1.txt") && fs::exists(out / "DSC_BG.bmp"));
    }
    if (c.status == 1) {
        // The whole set or nothing: every failure named, then the line that the others are
        // held back, and the folder as empty as it was made.
        std::istringstream lines(r.err);
        std::vector<std::string> all;
        for (std::string line; std::getline(lines, line);) {
            all.push_back(line);
        }
        ASSERT_GE(all.size(), 2u) << r.err;
        EXPECT_EQ(all.back().rfind(out.string() + ": left as it was: the ", 0), 0u) << all.back();
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            EXPECT_NE(all[i].find(": not written: "), std::string::npos) << all[i];
            EXPECT_NE(all[i].find(c.fragment), std::string::npos) << all[i];
        }
        EXPECT_TRUE(fs::is_directory(out) && fs::is_empty(out)) << "nothing of a half set is left";
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace kestrel::testing
