// What readDisc and Player say about paths that are not readable discs. Each failure closes
// whatever it had opened (ASan's build sees a double close or a use after it).

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>

#include "dvdcheck/disc.h"
#include "tests/support/files.h"

namespace kestrel::dvdcheck {
namespace {

struct BadDisc {
    // Becomes the end of the test's name, where googletest accepts only letters, digits and
    // underscores and wants no duplicates. The layout text has spaces, so it could not serve.
    const char* name;
    const char* layout;   // "missing", "empty folder", "damaged manager"
    const char* error;
};

class DiscFailure : public ::testing::TestWithParam<BadDisc> {};

// Returns the path even when nothing exists there. A layout other than the two compared below gets
// an empty VIDEO_TS folder, so a misspelt one would quietly test that case.
std::string makeDisc(const kestrel::testing::ScratchFolder& dir, const std::string& layout)
{
    const std::string root = dir.path().string() + "/disc";
    if (layout == "missing") {
        return root;
    }
    std::filesystem::create_directories(root + "/VIDEO_TS");
    if (layout == "damaged manager") {
        // The temporary stream closes at the end of this statement, so all 4096 bytes are written
        // before readDisc looks. The file exists but lacks the identifier that a manager file
        // starts with.
        std::ofstream(root + "/VIDEO_TS/VIDEO_TS.IFO", std::ios::binary) << std::string(4096, 'x');
    }
    return root;
}

TEST_P(DiscFailure, ReadingSaysWhyAndOpensNothingToPlay)
{
    testing::ScratchFolder dir;
    const std::string path = makeDisc(dir, GetParam().layout);
    Disc disc;
    std::string error;
    EXPECT_FALSE(readDisc(path, disc, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(disc.pages.empty());

    // The player is tried on the same path although readDisc refused it. It gives one text for all
    // three layouts, where readDisc tells a missing path from an unreadable manager.
    Player player(disc);
    std::string playError;
    EXPECT_FALSE(player.open(path, playError));
    EXPECT_EQ(playError, "libdvdnav cannot open it");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DiscFailure,
    ::testing::Values(BadDisc{"Missing", "missing", "it cannot be opened as a DVD"},
                      BadDisc{"EmptyFolder", "empty folder", "it has no readable VIDEO_TS.IFO"},
                      BadDisc{"DamagedManager", "damaged manager", "it has no readable VIDEO_TS.IFO"}),
    [](const ::testing::TestParamInfo<BadDisc>& param) { return std::string(param.param.name); });

TEST(FailureText, FillsInTheSubjectAndTheLibrarysReason)
{
    EXPECT_EQ(failureText(Failure::NoTitlesetInformation, "2"), "the information of titleset 2 cannot be read");
    EXPECT_EQ(failureText(Failure::SectorUnreadable, "17"), "sector 17 of the menu video cannot be read");
    // The optional third argument follows a colon; the calls above leave it out and get no colon.
    EXPECT_EQ(failureText(Failure::KeyRefused, "up", "no such button"), "libdvdnav refused 'up': no such button");
    EXPECT_EQ(failureText(Failure::NavigatorError, {}, "read error"), "libdvdnav: read error");
}

}  // namespace
}  // namespace kestrel::dvdcheck
