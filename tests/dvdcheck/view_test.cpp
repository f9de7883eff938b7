// Which subpicture stream and button group a set of each aspect uses for a page, and the
// playback times of chapters.

#include <gtest/gtest.h>

#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "dvdcheck/disc.h"

namespace kestrel::dvdcheck {
namespace {

struct ViewCase {
    const char* name;
    bool wide;          // the menu's video
    bool letterbox;     // permitted on a 4:3 set
    bool panScan;
    Display display;
    int groupTypes[3];  // -1: no such group
    const char* mode;
    int stream;
    int group;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewOf : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewOf, PicksTheModeStreamAndGroup)
{
    const ViewCase& c = GetParam();
    Domain domain;
    domain.wide = c.wide;
    domain.letterbox = c.letterbox;
    domain.panScan = c.panScan;
    Page page;
    page.streams.push_back(SubpictureStream{1, 4, 5, 6, 7});
    for (int g = 0; g < 3 && c.groupTypes[g] >= 0; ++g) {
        page.groups.push_back(ButtonGroup{g + 1, c.groupTypes[g], {}});
    }
    const View view = viewOf(page, domain, c.display);
    EXPECT_EQ(view.mode, c.mode);
    EXPECT_EQ(view.stream, c.stream);
    EXPECT_EQ(view.group, c.group);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ViewOf,
    ::testing::Values(
        ViewCase{"FourThreeMenuOnAWideSet", false, false, false, Display::Wide, {0, -1, -1}, "4:3", 4, 1},
        ViewCase{"FourThreeMenuOnAFourThreeSet", false, false, false, Display::FourThree, {0, -1, -1}, "4:3", 4, 1},
        ViewCase{"WideMenuOnAWideSet", true, true, false, Display::Wide, {2, 1, -1}, "widescreen", 5, 2},
        ViewCase{"WideMenuLetterboxed", true, true, false, Display::FourThree, {1, 2, -1}, "letterbox", 6, 2},
        ViewCase{"BothPermittedLetterboxes", true, true, true, Display::FourThree, {1, 4, 2}, "letterbox", 6, 3},
        ViewCase{"PanScanOnly", true, false, true, Display::FourThree, {1, 4, -1}, "pan-scan", 7, 2},
        ViewCase{"OneGroupForAllModes", true, true, false, Display::FourThree, {3, -1, -1}, "letterbox", 6, 1},
        ViewCase{"NoGroupOfTheModeUsesTheFirst", true, true, false, Display::FourThree, {1, -1, -1}, "letterbox", 6, 1}),
    [](const ::testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

TEST(DisplayTypeName, NamesEachBitAndFourThree)
{
    EXPECT_EQ(displayTypeName(0), "4:3");
    EXPECT_EQ(displayTypeName(1), "widescreen");
    EXPECT_EQ(displayTypeName(2), "letterbox");
    EXPECT_EQ(displayTypeName(4), "pan-scan");
    EXPECT_EQ(displayTypeName(3), "widescreen and letterbox");
}

// Playback times as the disc stores them: BCD hours, minutes, seconds and frames, the frame
// rate in the top two bits of the last byte.
TEST(PlaybackTime, BcdFieldsAndTheFrameRate)
{
    const struct {
        unsigned hour, minute, second, frames;
        long ms;
    } cases[] = {
        {0x00, 0x00, 0x00, 0xC0, 0},            // nothing, 29.97
        {0x00, 0x00, 0x01, 0xC0 | 0x15, 1501},  // 1 s and 15 frames at 29.97: 1.5005 s
        {0x00, 0x00, 0x02, 0x40 | 0x12, 2480},  // 2 s and 12 frames at 25
        {0x01, 0x59, 0x59, 0x40 | 0x24, 7199960},
        {0x00, 0x10, 0x00, 0x00, 600000},       // no rate: frames not counted
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playbackMs(c.hour, c.minute, c.second, c.frames), c.ms) << c.ms;
    }
}

// The media a disc of so many bytes fits, smallest first; none above DVD-9.
TEST(MediaHolding, SmallestFirst)
{
    using Media = std::vector<std::string>;
    const struct {
        std::uint64_t bytes;
        Media media;
    } cases[] = {
        {0, {"DVD-5", "DVD-9"}},
        {4700372992ULL, {"DVD-5", "DVD-9"}},
        {4700372993ULL, {"DVD-9"}},
        {8543666176ULL, {"DVD-9"}},
        {8543666177ULL, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mediaHolding(c.bytes), c.media) << c.bytes;
    }
}

}  // namespace
}  // namespace kestrel::dvdcheck
