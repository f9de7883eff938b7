/*
 * Checks the pixel scans behind menu analysis: the colour census, the search for key-colour
 * regions, the listing of present buttons and the sampling of the colour chart. Each test paints
 * rectangles into a WorkBuffer, hands its pixel map to a scanner and compares the plain records
 * that come back. Listing is the second step of a chain, since it reads the ButtonRegionMap that
 * scanKeyColorRegions filled. Painted areas exclude their bottom and right edges, whereas the
 * regions found include theirs.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "analysis/scanners.h"
#include "imaging/offscreen.h"

namespace kestrel {
namespace {

// Columns left .. right-1, rows top .. bottom-1 in one colour (0x00RRGGBB).
struct Paint {
    int top, left, bottom, right;
    std::uint32_t rgb;
};

// A 32-bit work buffer as analysis has it, optionally wider than the 720 x 480 scan so that
// rows carry bytes beyond the scanned columns.
class WorkBuffer {
public:
    explicit WorkBuffer(std::uint32_t fill = 0xFFFFFF, int width = 720, int height = 480)
        : buffer_(Rect16{0, 0, std::int16_t(height), std::int16_t(width)}, 32)
    {
        buffer_.fill(0xFF000000 | fill);
    }
    // Paints in list order, so a later area covers an earlier one; the case of a key colour over
    // black relies on this.
    WorkBuffer& paint(std::initializer_list<Paint> areas)
    {
        PixelMap& pm = *buffer_.pixelMap();
        for (const Paint& a : areas) {
            for (int y = a.top; y < a.bottom; ++y) {
                for (int x = a.left; x < a.right; ++x) {
                    writePixelArgb(pm, x, y, 0xFF000000 | a.rgb);
                }
            }
        }
        return *this;
    }
    PixelMap* handle() const { return buffer_.pixelMap(); }

private:
    Offscreen buffer_;
};

constexpr std::uint32_t kKey1 = 0xEFFD00;
constexpr std::uint32_t kKeyM = 0x7F7F7F;

TEST(CensusSubpictureColors, CountsAndOrder)
{
    struct Case {
        const char* what;
        std::uint32_t fill;
        std::initializer_list<Paint> areas;
        std::uint16_t count;
        std::array<std::uint32_t, 4> slots;
    };
    // Slots fill in the order the scan meets colours, row by row and left to right, not in
    // painting order: in row 100, column 5 comes before column 700. The fifth colour, at the last
    // pixel, is dropped and the count stays 4. With fewer than four colours, the spare slots
    // repeat the first.
    const Case cases[] = {
        {"one flat colour", 0x123456, {}, 1, {0x123456, 0x123456, 0x123456, 0x123456}},
        {"black and white count like any colour", 0xFFFFFF, {{10, 0, 11, 720, 0x000000}}, 2,
         {0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}},
        {"five colours keep the first four in row order",
         0x010101,
         {{100, 700, 101, 701, 0x050505},
          {100, 5, 101, 6, 0x020202},
          {200, 0, 201, 1, 0x030303},
          {479, 719, 480, 720, 0x040404}},
         4,
         {0x010101, 0x020202, 0x050505, 0x030303}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkBuffer work(c.fill);
        work.paint(c.areas);
        MenuDesign design;
        // A marker colour, so that a spare slot the census failed to write would show.
        design.subpictureColors.fill(RgbTriple{9, 9, 9});
        censusSubpictureColors(work.handle(), design);
        EXPECT_EQ(design.subpictureColorCount, c.count);
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(rgbValue(design.subpictureColors[slot]), c.slots[slot]) << "slot " << slot;
        }
    }
}

TEST(CensusSubpictureColors, OnlyTheScannedAreaCounts)
{
    // Pixels right of column 719 or below row 479 of a larger buffer are not visited.
    WorkBuffer work(0x000000, 800, 600);
    // Red fills columns 720 to 799 and green rows 480 to 599, leaving the scanned area black. A
    // scan advancing 720 pixels per row, instead of the buffer's real row length, would run into
    // the red from its second row on.
    work.paint({{0, 720, 600, 800, 0xFF0000}, {480, 0, 600, 720, 0x00FF00}});
    MenuDesign design;
    censusSubpictureColors(work.handle(), design);
    EXPECT_EQ(design.subpictureColorCount, 1);
}

TEST(ScanKeyColorRegions, InclusiveBoundsAndLabels)
{
    WorkBuffer work;
    // Rows 100 to 140 and columns 50 to 250 are painted, hence the inclusive box {100, 50, 140,
    // 250}. The two small squares touch the first and the last scanned pixel, which catches a loop
    // that starts late or ends early.
    work.paint({{100, 50, 141, 251, kKey1}, {0, 0, 2, 2, kKeyM}, {478, 718, 480, 720, 0x3891FF}});
    ButtonRegionMap map;
    scanKeyColorRegions(work.handle(), map);
    EXPECT_EQ(map.rects[0], (Rect16{100, 50, 140, 250}));
    EXPECT_EQ(map.rects[kButtonMain], (Rect16{0, 0, 1, 1}));
    EXPECT_EQ(map.rects[kButtonPrev], (Rect16{478, 718, 479, 719}));
    EXPECT_EQ(map.rects[1], (Rect16{-1, -1, -1, -1}));
    EXPECT_STREQ(map.labels[0].data(), "1");
    // Labels depend on the id alone and are filled in even for buttons that were not found.
    EXPECT_STREQ(map.labels[9].data(), "10");
    EXPECT_STREQ(map.labels[33].data(), "34");
    EXPECT_STREQ(map.labels[kButtonNext].data(), "N");
    EXPECT_STREQ(map.labels[kButtonPrev].data(), "P");
    EXPECT_STREQ(map.labels[kButtonMain].data(), "M");
}

TEST(ScanKeyColorRegions, EdgeCases)
{
    struct Case {
        const char* what;
        std::initializer_list<Paint> areas;
        ButtonId id;
        Rect16 expected;
    };
    // In the L shape the top row starts at column 30 and the rows below at 20, yet left stays 30:
    // it is fixed by the first matching pixel, while bottom and right grow to the furthest ones.
    // The near miss differs by one in blue, so colours must match exactly.
    const Case cases[] = {
        {"a lone pixel", {{7, 9, 8, 10, kKey1}}, 0, {7, 9, 7, 9}},
        {"L shape: left is the top row's first pixel",
         {{10, 30, 11, 40, kKey1}, {11, 20, 20, 40, kKey1}}, 0, {10, 30, 19, 39}},
        {"two separate areas give one bounding box",
         {{10, 10, 12, 12, kKeyM}, {300, 600, 302, 700, kKeyM}}, kButtonMain, {10, 10, 301, 699}},
        {"a near miss of a key colour is no button", {{10, 10, 20, 20, 0xEFFD01}}, 0, {-1, -1, -1, -1}},
        {"black pixels are no button", {{10, 10, 20, 20, 0x000000}}, 10, {-1, -1, -1, -1}},
        {"a key colour over black", {{0, 0, 480, 720, 0x000000}, {5, 6, 7, 8, 0x00C400}}, kButtonNext, {5, 6, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkBuffer work;
        work.paint(c.areas);
        ButtonRegionMap map;
        scanKeyColorRegions(work.handle(), map);
        EXPECT_EQ(map.rects[c.id], c.expected);
        // Buttons "11" .. "34" have no key colour: never found.
        for (ButtonId id = 10; id < 34; ++id) {
            EXPECT_EQ(map.rects[id], (Rect16{-1, -1, -1, -1}));
        }
    }
}

TEST(ListPresentButtons, LeavesOutThinAndUnseenRegions)
{
    WorkBuffer work;
    work.paint({
        {10, 10, 12, 12, kKeyM},                  // 2 x 2: present
        {20, 10, 21, 100, 0xF96404},              // "2": one row high
        {30, 10, 80, 11, 0xDA0012},               // "3": one column wide
        {40, 40, 60, 60, 0x21FF92},               // "10"
        {100, 100, 150, 200, 0x00C400},           // N
    });
    ButtonRegionMap map;
    scanKeyColorRegions(work.handle(), map);
    PresentButtonList list;
    // A stale count, to show that listing starts again from zero rather than appending.
    list.count = 99;
    listPresentButtons(map, list);
    // A region needs at least two rows and two columns, so "2" and "3" drop out. The rest come in
    // button order, not by place: M is painted first and lies topmost, but is listed last.
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.ids[0], 9);
    EXPECT_EQ(list.ids[1], kButtonNext);
    EXPECT_EQ(list.ids[2], kButtonMain);
    EXPECT_EQ(list.rects[0], (Rect16{40, 40, 59, 59}));
    EXPECT_STREQ(list.labels[0].data(), "10");
    EXPECT_STREQ(list.labels[2].data(), "M");
}

TEST(SampleColorChart, ReadsTheSamplePoints)
{
    // Only single pixels are painted on the grey, so a colour sampled one pixel off reads as 128,
    // 128, 128.
    WorkBuffer work(0x808080);
    // Every point gets its own colour; contrasts come from the blue byte's top four bits.
    for (int slot = 0; slot < 4; ++slot) {
        const int x = 70 + 20 * slot;
        for (int state = 0; state < 4; ++state) {
            // Colours are read at row 30 for state 0 and at rows 50, 90 and 130 for states 1 to 3,
            // in columns 70, 90, 110 and 130.
            const int y = state == 0 ? 30 : 10 + 40 * state;
            const std::uint32_t rgb = std::uint32_t(state * 40 + 1) << 16 | std::uint32_t(slot * 50 + 2) << 8 | 3;
            work.paint({{y, x, y + 1, x + 1, rgb}});
        }
        for (int state = 1; state < 4; ++state) {
            const int y = 30 + 40 * state;
            // The low four bits are all set, so the value must be cut, not rounded: state 1, slot
            // 0 gives 0x4F, which reads as 4. The highest, state 3 with slot 3, is 15.
            const std::uint32_t blue = std::uint32_t(state * 4 + slot) << 4 | 0x0F;
            work.paint({{y, x, y + 1, x + 1, 0xFFFF00 | blue}});
        }
    }
    std::array<std::array<RgbTriple, 4>, 4> colors{};
    std::array<std::array<std::uint8_t, 4>, 3> contrast{};
    sampleColorChart(work.handle(), colors, contrast);
    for (int state = 0; state < 4; ++state) {
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(colors[state][slot], (RgbTriple{std::uint8_t(state * 40 + 1), std::uint8_t(slot * 50 + 2), 3}));
        }
    }
    // State 0 has no contrast samples, so the three contrast rows belong to states 1 to 3.
    for (int state = 1; state < 4; ++state) {
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(contrast[state - 1][slot], state * 4 + slot);
        }
    }
}

}  // namespace
}  // namespace kestrel
