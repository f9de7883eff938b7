/*
 * Checks copyPixels and copyPixelsMasked pixel by pixel. Most tests copy from a patternBuffer,
 * where patternColor gives the colour expected at a coordinate, so a destination pixel shows which
 * source pixel it was sampled from. The expected coordinate comes from integer arithmetic: the
 * offset in the destination rectangle, times the source size, divided by the destination size,
 * plus the source origin. Pixels that a copy must leave alone are recognised by the colour the
 * destination had before.
 */
#include <gtest/gtest.h>

#include <optional>

#include "imaging/copy.h"
#include "imaging/offscreen.h"
#include "test_pixels.h"

namespace kestrel {
namespace {

using testing::colorAt;
using testing::patternBuffer;
using testing::patternColor;
using testing::rect;

// What a fresh Offscreen is expected to hold, so in most tests here it means that the copy did not
// write the pixel.
constexpr std::uint32_t kWhite = 0xFFFFFFu;

TEST(CopyPixels, HalvingSamplesEveryOtherPixel)
{
    auto src = patternBuffer(rect(0, 0, 720, 480));
    Offscreen dst(rect(0, 0, 360, 240), 32);
    copyPixels(src->pixelMap(), dst.pixelMap(), rect(0, 0, 720, 480), rect(0, 0, 360, 240));
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 360; x += 5)
            ASSERT_EQ(colorAt(dst, x, y), patternColor(2 * x, 2 * y)) << x << "," << y;
    // The loops above stop at column 355 and row 238, so the last corner is checked separately.
    EXPECT_EQ(colorAt(dst, 359, 239), patternColor(718, 478));
}

TEST(CopyPixels, UpscalingRepeatsSourcePixelsByTheFormula)
{
    auto src = patternBuffer(rect(0, 0, 3, 2));
    Offscreen dst(rect(0, 0, 7, 5), 32);
    copyPixels(src->pixelMap(), dst.pixelMap(), rect(0, 0, 3, 2), rect(0, 0, 7, 5));
    // Columns 0..6 take 0 0 0 1 1 2 2; rows 0..4 take 0 0 0 1 1.
    const int col[] = {0, 0, 0, 1, 1, 2, 2};
    // Each entry is the index times the source size, divided by the destination size and rounded
    // down: column 5 gives 5 * 3 / 7 = 2, row 3 gives 3 * 2 / 5 = 1.
    const int row[] = {0, 0, 0, 1, 1};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(colorAt(dst, x, y), patternColor(col[x], row[y])) << x << "," << y;
}

TEST(CopyPixels, ScaledSubRectanglesUseTheirOwnOrigins)
{
    auto src = patternBuffer(rect(100, 200, 140, 230));
    Offscreen dst(rect(-10, -10, 30, 30), 32);
    // 12 x 6 source pixels onto 8 x 4 destination pixels.
    copyPixels(src->pixelMap(), dst.pixelMap(), rect(110, 210, 122, 216), rect(0, 5, 8, 9));
    // Worked for destination (3, 7): the column is 110 + 3 * 12 / 8 = 114 and the row 210 + 2 * 6
    // / 4 = 213. Both buffers start away from zero, so mixing up an origin picks a wrong colour.
    for (int y = 5; y < 9; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(colorAt(dst, x, y), patternColor(110 + x * 12 / 8, 210 + (y - 5) * 6 / 4));
    // One pixel just outside each side of the destination rectangle, to catch a copy that runs
    // over by one.
    EXPECT_EQ(colorAt(dst, -1, 5), kWhite);
    EXPECT_EQ(colorAt(dst, 8, 5), kWhite);
    EXPECT_EQ(colorAt(dst, 0, 4), kWhite);
    EXPECT_EQ(colorAt(dst, 0, 9), kWhite);
}

TEST(CopyPixels, GrayRoundTripKeepsBlackWhiteAndGray)
{
    Offscreen src(rect(0, 0, 3, 1), 32);
    writePixelArgb(*src.pixelMap(), 0, 0, 0x000000u);
    writePixelArgb(*src.pixelMap(), 1, 0, 0xFFFFFFu);
    writePixelArgb(*src.pixelMap(), 2, 0, 0x808080u);
    Offscreen gray(rect(0, 0, 3, 1), 40);
    Offscreen back(rect(0, 0, 3, 1), 32);
    const Rect16 r = rect(0, 0, 3, 1);
    copyPixels(src.pixelMap(), gray.pixelMap(), r, r);
    // Depth 40 keeps one byte per pixel, with 0 as black and 255 as white; the middle gray 0x80
    // must arrive as 128 and come back unchanged.
    EXPECT_EQ(gray.pixelMap()->baseAddr[0], 0);
    EXPECT_EQ(gray.pixelMap()->baseAddr[1], 255);
    EXPECT_EQ(gray.pixelMap()->baseAddr[2], 128);
    copyPixels(gray.pixelMap(), back.pixelMap(), r, r);
    EXPECT_EQ(colorAt(back, 0, 0), 0x000000u);
    EXPECT_EQ(colorAt(back, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(colorAt(back, 2, 0), 0x808080u);
}

TEST(CopyPixels, ScaledGrayToFrameRepeatsGrayValues)
{
    Offscreen gray(rect(0, 0, 4, 1), 40);
    // The four grays are 0, 85, 170 and 255. Spread over 8 columns starting at 1, each fills two:
    // x = 3 takes (3 - 1) / 2 = 1, which is 85 or 0x555555.
    for (int x = 0; x < 4; ++x)
        gray.pixelMap()->baseAddr[x] = static_cast<std::uint8_t>(85 * x);
    Offscreen dst(rect(0, 0, 9, 2), 32);
    copyPixels(gray.pixelMap(), dst.pixelMap(), rect(0, 0, 4, 1), rect(1, 0, 9, 2));
    EXPECT_EQ(colorAt(dst, 0, 0), kWhite);
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 9; ++x)
            EXPECT_EQ(colorAt(dst, x, y), 0x010101u * std::uint32_t(85 * ((x - 1) / 2))) << x << "," << y;
}

TEST(CopyPixels, ConvertsBetweenEveryPairOfDepths)
{
    // Black and white survive every depth; each route goes through the converters.
    for (int from : {1, 16, 32, 40}) {
        for (int to : {1, 16, 32, 40}) {
            Offscreen src(rect(0, 0, 9, 2), static_cast<std::int16_t>(from));
            Offscreen dst(rect(0, 0, 9, 2), static_cast<std::int16_t>(to));
            // A single black pixel away from the corners exposes swapped or shifted coordinates.
            // With 9 columns, a 1-bit row also needs more than one byte.
            writePixelArgb(*src.pixelMap(), 4, 1, 0x000000u);
            copyPixels(src.pixelMap(), dst.pixelMap(), rect(0, 0, 9, 2), rect(0, 0, 9, 2));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 9; ++x)
                    EXPECT_EQ(colorAt(dst, x, y), (x == 4 && y == 1) ? 0u : kWhite)
                        << from << " -> " << to << " at " << x << "," << y;
        }
    }
}

// What a destination pixel must hold after a copy, from the sampling rule alone.
std::optional<std::uint32_t> expectedSample(const Rect16& srcBounds, const Rect16& srcRect,
                                            const Rect16& dstRect, int dx, int dy)
{
    // Point16 takes the vertical coordinate first. This return also has to come before the
    // divisions below, since an empty destination rectangle has a zero width or height.
    if (rectIsEmpty(srcRect) || !pointInsideRect(Point16{std::int16_t(dy), std::int16_t(dx)}, dstRect))
        return std::nullopt;
    // The offset cannot be negative after the check above, so the division rounds down. In "src
    // around scaled", column 54 gives -20 + 4 * 60 / 10 = 4, while column 53 gives -2, which lies
    // outside the source and leaves the pixel unwritten.
    const int sx = srcRect.left + (dx - dstRect.left) * rectWidth(srcRect) / rectWidth(dstRect);
    const int sy = srcRect.top + (dy - dstRect.top) * rectHeight(srcRect) / rectHeight(dstRect);
    if (!pointInsideRect(Point16{std::int16_t(sy), std::int16_t(sx)}, srcBounds))
        return std::nullopt;
    return patternColor(sx, sy);
}

struct ClipCase {
    const char* name;
    Rect16 srcRect;
    Rect16 dstRect;
};

class CopyClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(CopyClip, WritesOnlyInsideBothMaps)
{
    // Source 20 x 16 at (0, 0); destination 10 x 8 at (50, 60), each on a tight buffer so
    // that a write outside shows up under the address sanitizer.
    const Rect16 srcBounds = rect(0, 0, 20, 16);
    auto src = patternBuffer(srcBounds);
    Offscreen dst(rect(50, 60, 60, 68), 32);
    const ClipCase& c = GetParam();
    copyPixels(src->pixelMap(), dst.pixelMap(), c.srcRect, c.dstRect);
    // Goes over the whole destination, so it finds pixels missing from the copy as well as pixels
    // written where no sample exists.
    for (int y = 60; y < 68; ++y)
        for (int x = 50; x < 60; ++x)
            EXPECT_EQ(colorAt(dst, x, y),
                      expectedSample(srcBounds, c.srcRect, c.dstRect, x, y).value_or(kWhite))
                << c.name << " at " << x << "," << y;
}

// The first four cases push the destination rectangle over one edge: in "dst past left" only
// columns 50 and 51 are inside, and they take source columns 4 and 5. The "src past" cases do the
// same to the source: in "src past left" column 54 is the first with a source pixel, so 51 to 53
// stay white. The others cover rectangles larger than the maps, wholly outside them, or empty.
INSTANTIATE_TEST_SUITE_P(
    Edges, CopyClip,
    ::testing::Values(ClipCase{"dst past left", rect(0, 0, 6, 4), rect(46, 61, 52, 65)},
                      ClipCase{"dst past right", rect(0, 0, 6, 4), rect(57, 61, 63, 65)},
                      ClipCase{"dst past top", rect(0, 0, 6, 4), rect(52, 57, 58, 61)},
                      ClipCase{"dst past bottom", rect(0, 0, 6, 4), rect(52, 66, 58, 70)},
                      ClipCase{"dst around", rect(0, 0, 20, 16), rect(40, 50, 70, 80)},
                      ClipCase{"src past left", rect(-3, 2, 5, 6), rect(51, 61, 59, 65)},
                      ClipCase{"src past right", rect(15, 2, 23, 6), rect(51, 61, 59, 65)},
                      ClipCase{"src past top", rect(2, -2, 10, 2), rect(51, 61, 59, 65)},
                      ClipCase{"src past bottom", rect(2, 14, 10, 18), rect(51, 61, 59, 65)},
                      ClipCase{"src around scaled", rect(-20, -20, 40, 40), rect(50, 60, 60, 68)},
                      ClipCase{"both outside", rect(30, 30, 40, 40), rect(0, 0, 10, 10)},
                      ClipCase{"empty dst", rect(0, 0, 4, 4), rect(55, 62, 55, 66)},
                      ClipCase{"empty src", rect(4, 4, 4, 8), rect(51, 61, 59, 65)}),
    [](const ::testing::TestParamInfo<ClipCase>& param) {
        // GoogleTest does not accept spaces in test names, so they become underscores.
        std::string n = param.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(CopyPixels, OverlappingCopyWithinOneBufferReadsTheOriginal)
{
    // Shifts 8 pixels right by two within one row. Copying left to right in place would give pixel
    // 4 the colour already written to pixel 2, which is that of pixel 0.
    auto o = patternBuffer(rect(0, 0, 10, 1));
    copyPixels(o->pixelMap(), o->pixelMap(), rect(0, 0, 8, 1), rect(2, 0, 10, 1));
    for (int x = 2; x < 10; ++x)
        EXPECT_EQ(colorAt(*o, x, 0), patternColor(x - 2, 0));
    // Stretches 5 pixels to 10 over themselves: pixel 2 must get the original pixel 1, although
    // pixel 1 itself now holds the colour of pixel 0.
    auto p = patternBuffer(rect(0, 0, 10, 1));
    copyPixels(p->pixelMap(), p->pixelMap(), rect(0, 0, 5, 1), rect(0, 0, 10, 1));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(colorAt(*p, x, 0), patternColor(x / 2, 0));
}

TEST(CopyPixels, MissingMapsAndUnsupportedModesDoNothing)
{
    auto src = patternBuffer(rect(0, 0, 2, 2));
    Offscreen dst(rect(0, 0, 2, 2), 32);
    // The first and third calls must leave dst white; the second has no destination, so it only
    // has to return.
    copyPixels(nullptr, dst.pixelMap(), rect(0, 0, 2, 2), rect(0, 0, 2, 2));
    copyPixels(src->pixelMap(), nullptr, rect(0, 0, 2, 2), rect(0, 0, 2, 2));
    copyPixels(src->pixelMap(), dst.pixelMap(), rect(0, 0, 2, 2), rect(0, 0, 2, 2), 1);
    EXPECT_EQ(colorAt(dst, 1, 1), kWhite);
}

TEST(CopyPixelsMasked, BlackShowsSourceWhiteKeepsDestinationGrayThresholds)
{
    auto src = patternBuffer(rect(0, 0, 6, 1));
    for (int maskDepth : {1, 32, 40}) {
        Offscreen mask(rect(0, 0, 6, 1), static_cast<std::int16_t>(maskDepth));
        // 0x7F7F7F and 0x808080 sit on either side of the threshold. A 1-bit mask can hold only
        // the black or white chosen when the pixel is written, while a 32-bit mask leaves that
        // choice to the copy; the outcome must be the same.
        const std::uint32_t values[] = {0x000000u, 0xFFFFFFu, 0x7F7F7Fu, 0x808080u, 0x0000FFu, 0xFFFF00u};
        for (int x = 0; x < 6; ++x)
            writePixelArgb(*mask.pixelMap(), x, 0, values[x]);
        Offscreen dst(rect(0, 0, 6, 1), 32);
        // Neither black nor white, so a kept pixel cannot be confused with a mask value or a fresh
        // buffer.
        dst.fill(0x00ABCDEFu);
        copyPixelsMasked(src->pixelMap(), mask.pixelMap(), dst.pixelMap(), rect(0, 0, 6, 1),
                         rect(0, 0, 6, 1), rect(0, 0, 6, 1));
        // Blue alone is dark (29); yellow is light (226).
        const bool shows[] = {true, false, true, false, true, false};
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(colorAt(dst, x, 0), shows[x] ? patternColor(x, 0) : 0xABCDEFu)
                << "mask depth " << maskDepth << " x " << x;
    }
}

TEST(CopyPixelsMasked, MaskIsSampledOnItsOwnRectangleAndClipped)
{
    auto src = patternBuffer(rect(0, 0, 8, 8));
    Offscreen mask(rect(0, 0, 4, 4), 32);   // white; its left column black
    for (int y = 0; y < 4; ++y)
        writePixelArgb(*mask.pixelMap(), 0, y, 0);
    Offscreen dst(rect(0, 0, 8, 8), 32);
    // The mask rectangle reaches one column past the mask's left edge: that column keeps dst.
    copyPixelsMasked(src->pixelMap(), mask.pixelMap(), dst.pixelMap(), rect(0, 0, 8, 8),
                     rect(-1, 0, 3, 4), rect(0, 0, 8, 8));
    // Each mask column covers two destination columns. Columns 0 and 1 fall on mask column -1,
    // which does not exist; 2 and 3 on the black column 0; 4 to 7 on white columns.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(colorAt(dst, x, y), (x == 2 || x == 3) ? patternColor(x, y) : kWhite)
                << x << "," << y;
}

TEST(CopyPixelsMasked, UnscaledMaskReachingPastItsEdgesKeepsDestinationThere)
{
    auto src = patternBuffer(rect(0, 0, 8, 3));
    for (int maskDepth : {40, 32}) {
        Offscreen mask(rect(0, 0, 6, 3), static_cast<std::int16_t>(maskDepth));
        // The erase below paints with the port's background colour, so this has to be set first.
        mask.port()->backColor = RgbColor{0, 0, 0};
        mask.erase();   // all black: shows the source wherever the mask reaches
        Offscreen dst(rect(0, 0, 8, 3), 32);
        copyPixelsMasked(src->pixelMap(), mask.pixelMap(), dst.pixelMap(), rect(0, 0, 8, 3),
                         rect(-1, 0, 7, 3), rect(0, 0, 8, 3));
        // Destination column x uses mask column x - 1. The mask has columns 0 to 5, so x = 0 and x
        // = 7 have no mask pixel and must stay white.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(colorAt(dst, x, y), (x >= 1 && x <= 6) ? patternColor(x, y) : kWhite)
                    << "mask depth " << maskDepth << " at " << x << "," << y;
    }
}

}  // namespace
}  // namespace kestrel
