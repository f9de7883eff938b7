/*
 * Draws rectangles through the current port and compares the resulting pixels. A PortScope makes
 * one buffer's port current for a block; the drawing calls take no port argument and act on
 * whichever is current, or do nothing if there is none. Colours, pen and text settings are kept in
 * that port. Pixels are read through colorAt in the port's coordinates, so buffers whose bounds do
 * not start at zero work too.
 */
#include <gtest/gtest.h>

#include "imaging/offscreen.h"
#include "imaging/port_scope.h"
#include "test_pixels.h"

namespace kestrel {
namespace {

using testing::colorAt;
using testing::rect;

constexpr RgbColor kRed{0xFFFF, 0, 0};
constexpr std::uint32_t kWhite = 0xFFFFFFu;

// Pixels of o that are not white, as a picture of '#' and '.'.
std::string picture(const Offscreen& o)
{
    std::string s;
    // Loops over the bounds and not from zero, because colorAt subtracts the origin itself.
    const Rect16 b = o.pixelMap()->bounds;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x)
            s += colorAt(o, x, y) == kWhite ? '.' : '#';
        s += '\n';
    }
    return s;
}

TEST(PortDrawing, NothingHappensWithoutACurrentPort)
{
    Offscreen o(rect(0, 0, 4, 4), 32);
    // Forces the no-port state, whatever was current before.
    PortScope none(nullptr);
    setForeColor(kRed);
    fillRectFore(rect(0, 0, 4, 4));
    outlineRect(rect(0, 0, 4, 4));
    invertRectPixels(rect(0, 0, 4, 4));
    EXPECT_EQ(picture(o), "....\n....\n....\n....\n");
}

TEST(PortDrawing, ColoursTakeTheHighByteOfEachChannel)
{
    Offscreen o(rect(0, 0, 2, 1), 32);
    PortScope scope(o.port());
    setForeColor(RgbColor{0x12FF, 0x3400, 0x56AB});
    fillRectFore(rect(0, 0, 1, 1));
    setBackColor(RgbColor{0x0101, 0x0202, 0x0303});
    fillRectBack(rect(1, 0, 2, 1));
    EXPECT_EQ(colorAt(o, 0, 0), 0x123456u);
    EXPECT_EQ(colorAt(o, 1, 0), 0x010203u);
}

TEST(PortDrawing, OutlineIsOnePixelInsideTheRectangle)
{
    Offscreen o(rect(10, 20, 16, 25), 32);
    PortScope scope(o.port());
    setForeColor(kRed);
    // Right and bottom are exclusive, so the frame runs along columns 11 and 14 and rows 21 and
    // 24.
    outlineRect(rect(11, 21, 15, 25));
    EXPECT_EQ(picture(o), "......\n"
                          ".####.\n"
                          ".#..#.\n"
                          ".#..#.\n"
                          ".####.\n");
}

TEST(PortDrawing, OutlinePartlyOutsideIsClipped)
{
    Offscreen o(rect(0, 0, 5, 4), 32);
    PortScope scope(o.port());
    setForeColor(kRed);
    // The left side at x = -2 and the bottom row 9 fall outside; only row 1 and column 2 show.
    // Clipping the rectangle before framing it would wrongly draw a side at x = 0.
    outlineRect(rect(-2, 1, 3, 10));
    EXPECT_EQ(picture(o), ".....\n"
                          "###..\n"
                          "..#..\n"
                          "..#..\n");
    outlineRect(rect(-100, -100, 100, 100));   // the frame lies wholly outside
    EXPECT_EQ(picture(o), ".....\n"
                          "###..\n"
                          "..#..\n"
                          "..#..\n");
}

TEST(PortDrawing, FillAndInvertAreClippedAtEveryEdge)
{
    // The first four rectangles each overlap one corner of the buffer; the last covers it
    // entirely.
    for (const Rect16 r : {rect(-3, -3, 2, 2), rect(3, -3, 9, 2), rect(-3, 2, 2, 9),
                           rect(3, 2, 9, 9), rect(-30, -30, 30, 30)}) {
        Offscreen o(rect(0, 0, 5, 4), 32);
        Offscreen shadow(rect(0, 0, 5, 4), 32);
        PortScope scope(o.port());
        setForeColor(kRed);
        fillRectFore(r);
        // Deciding pixel by pixel with pointInsideRect gives the expected result without repeating
        // any clipping arithmetic. Point16 takes the vertical coordinate first.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(colorAt(o, x, y), pointInsideRect(Point16{std::int16_t(y), std::int16_t(x)}, r)
                                                ? 0xFF0000u
                                                : kWhite);
        // Inside the rectangle red turns to cyan; outside, white must stay white.
        invertRectPixels(r);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(colorAt(o, x, y), pointInsideRect(Point16{std::int16_t(y), std::int16_t(x)}, r)
                                                ? 0x00FFFFu
                                                : kWhite);
    }
}

TEST(PortDrawing, InvertKeepsAlphaAndWorksAtEveryDepth)
{
    for (int depth : {1, 16, 32, 40}) {
        Offscreen o(rect(0, 0, 3, 1), static_cast<std::int16_t>(depth));
        PortScope scope(o.port());
        // Inverts the middle pixel only. At one bit all three share a byte, so the neighbours
        // reveal a mask that is too wide.
        invertRectPixels(rect(1, 0, 2, 1));
        EXPECT_EQ(colorAt(o, 0, 0), kWhite) << depth;
        EXPECT_EQ(colorAt(o, 1, 0), 0u) << depth;
        EXPECT_EQ(colorAt(o, 2, 0), kWhite) << depth;
    }
    Offscreen o(rect(0, 0, 1, 1), 32);
    // Alpha 0x5A must stay, while the channels become 0xFF - 0x10 = 0xEF, 0xDF and 0xCF.
    o.fill(0x5A102030u);
    PortScope scope(o.port());
    invertRectPixels(rect(0, 0, 1, 1));
    EXPECT_EQ(readPixelArgb(*o.pixelMap(), 0, 0), 0x5AEFDFCFu);
}

TEST(PortDrawing, PenAndTextStateBelongToTheCurrentPort)
{
    Offscreen o(rect(0, 0, 2, 2), 32);
    PortScope scope(o.port());
    // movePen takes horizontal then vertical, whereas Point16 lists vertical first, hence {-3, 7}
    // below.
    movePen(7, -3);
    setTextSize(9);
    setTextMode(1);
    o.port()->penWidth = 3;
    // Puts the pen width back to 1 but leaves the pen position and the text settings alone.
    resetPen();
    EXPECT_EQ(o.port()->pen, (Point16{-3, 7}));
    EXPECT_EQ(o.port()->textSize, 9);
    EXPECT_EQ(o.port()->textMode, 1);
    EXPECT_EQ(o.port()->penWidth, 1);
    Rect16 b;
    portBounds(o.port(), b);
    EXPECT_EQ(b, rect(0, 0, 2, 2));
    EXPECT_EQ(pixelMapOf(o.port()), o.pixelMap());
}

}  // namespace
}  // namespace kestrel
