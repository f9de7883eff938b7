/*
 * Draws short labels into buffers and checks properties of the result instead of comparing with
 * stored pictures: ink stays near the box given by the measured width and the font metrics, and
 * equal calls give equal bytes. drawLabel sets the port's text state, measures and then draws, so
 * its numbers belong to the same settings as the pixels. Mode 1 paints only the glyphs over what
 * is there; mode 0 first fills the box with the back colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/offscreen.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"
#include "test_pixels.h"

namespace kestrel {
namespace {

using testing::colorAt;
using testing::rect;

// Differs from the black ink, the yellow back colour and the white of a new buffer, so a pixel's
// colour tells what painted it.
constexpr std::uint32_t kGround = 0x336699u;
constexpr RgbColor kBlack{0, 0, 0};
constexpr RgbColor kYellow{0xFFFF, 0xFFFF, 0};

// Puts the length in the first byte. It must stay within 255: a length of 300 would be stored as
// 44.
std::basic_string<unsigned char> counted(const std::string& s)
{
    std::basic_string<unsigned char> out;
    out += static_cast<unsigned char>(s.size());
    out.append(s.begin(), s.end());
    return out;
}

// Takes row padding as well, so a stray write there also shows up in a comparison.
std::vector<std::uint8_t> bytesOf(const Offscreen& o)
{
    const PixelMap& pm = *o.pixelMap();
    return {pm.baseAddr, pm.baseAddr + pm.rowBytes * pm.height()};
}

struct Drawn {
    int width = 0;
    FontMetrics metrics;
    Point16 penAfter;
};

// h and v place the pen at the left end of the baseline.
Drawn drawLabel(Offscreen& o, const std::string& label, int size, int mode, int h, int v)
{
    PortScope scope(o.port());
    setTextSize(size);
    setTextMode(mode);
    setForeColor(kBlack);
    setBackColor(kYellow);
    Drawn d;
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // during the call.
    d.width = measureString(counted(label).c_str());
    fontMetrics(d.metrics);
    movePen(h, v);
    drawCountedString(counted(label).c_str());
    d.penAfter = o.port()->pen;
    return d;
}

TEST(Text, MetricsFitTheSizeAndMeasuresAdvanceThePen)
{
    for (int size : {9, 12, 20}) {
        Offscreen o(rect(0, 0, 200, 60), 32);
        const Drawn d = drawLabel(o, "34", size, 1, 10, 40);
        EXPECT_GT(d.metrics.ascent, size / 2) << size;
        EXPECT_GT(d.metrics.descent, 0) << size;
        EXPECT_LE(d.metrics.ascent + d.metrics.descent, 2 * size) << size;
        // Half the width of two digits is their mean advance, which the widest character must at
        // least match.
        EXPECT_GE(d.metrics.widMax, d.width / 2) << size;
        EXPECT_GE(d.metrics.leading, 0);
        EXPECT_GT(d.width, size / 2) << size;
        EXPECT_LT(d.width, 2 * size) << size;
        // Drawing moves the pen right by exactly the measured width and keeps it on row 40.
        EXPECT_EQ(d.penAfter, (Point16{40, std::int16_t(10 + d.width)})) << size;
    }
}

TEST(Text, OrModePaintsOnlyGlyphPixelsInsideTheBox)
{
    Offscreen o(rect(0, 0, 80, 40), 32);
    o.fill(kGround);
    const int penH = 20, penV = 25;
    const Drawn d = drawLabel(o, "N8", 9, 1, penH, penV);
    int painted = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t c = colorAt(o, x, y);
            if (c == kGround)
                continue;
            // A blended glyph edge would be a third colour and fail here, so edges must be hard.
            ASSERT_EQ(c, 0u) << "only the fore colour is painted, at " << x << "," << y;
            ++painted;
            // Allows one pixel of overhang on either side; the box itself ends at penH + width -
            // 1.
            EXPECT_GE(x, penH - 1);
            EXPECT_LE(x, penH + d.width);
            EXPECT_GE(y, penV - d.metrics.ascent);
            EXPECT_LT(y, penV + d.metrics.descent);
        }
    }
    EXPECT_GT(painted, 10);
    // Glyphs sit on the baseline: the row above it has ink, the descent rows have none.
    int onBaselineRow = 0;
    for (int x = 0; x < 80; ++x)
        onBaselineRow += colorAt(o, x, penV - 1) == 0u;
    EXPECT_GT(onBaselineRow, 0);
}

TEST(Text, CopyModeFillsTheBoxWithTheBackColourFirst)
{
    Offscreen o(rect(0, 0, 80, 40), 32);
    o.fill(kGround);
    const int penH = 20, penV = 25;
    const Drawn d = drawLabel(o, "P", 12, 0, penH, penV);
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            // Half open: the box covers columns 20 to 19 + width and rows 25 - ascent to 24 +
            // descent.
            const bool inBox = x >= penH && x < penH + d.width && y >= penV - d.metrics.ascent &&
                               y < penV + d.metrics.descent;
            const std::uint32_t c = colorAt(o, x, y);
            if (inBox) {
                EXPECT_TRUE(c == 0xFFFF00u || c == 0u) << x << "," << y;
            } else if (c != kGround) {
                EXPECT_EQ(c, 0u) << "an overhang may only be ink, at " << x << "," << y;
            }
            ink += c == 0u;
        }
    }
    EXPECT_GT(ink, 5);
}

TEST(Text, SamePixelsEveryTimeAndInEveryBuffer)
{
    Offscreen first(rect(0, 0, 120, 30), 32);
    Offscreen second(rect(0, 0, 120, 30), 32);
    const std::string labels[] = {"1", "10", "34", "N", "P", "M", "Wg"};
    // The pointer difference is the label's index, so the labels start at x = 5, 20 and so on up
    // to 95.
    for (const std::string& label : labels)
        drawLabel(first, label, 9, 1, 5 + 15 * int(&label - labels), 20);
    const std::vector<std::uint8_t> once = bytesOf(first);
    // White with zero alpha is the state of a new 32-bit buffer; bytesOf compares alpha too, so
    // 0xFFFFFFFF would not match.
    first.fill(0x00FFFFFFu);
    for (const std::string& label : labels)
        drawLabel(first, label, 9, 1, 5 + 15 * int(&label - labels), 20);
    for (const std::string& label : labels)
        drawLabel(second, label, 9, 1, 5 + 15 * int(&label - labels), 20);
    EXPECT_EQ(bytesOf(first), once);
    EXPECT_EQ(bytesOf(second), once);
}

TEST(Text, TextPartlyOutsideTheBufferIsClipped)
{
    // Tight buffers: a stray write would be caught by the address sanitizer.
    for (const Point16 pen : {Point16{5, -4}, Point16{5, 10}, Point16{2, 3}, Point16{30, 3},
                              Point16{-20, -20}, Point16{1000, 1000}}) {
        Offscreen o(rect(0, 0, 16, 10), 32);
        // Mode 0 also fills a box and mode 1 paints glyphs alone, so both must be clipped.
        drawLabel(o, "28", 14, 0, pen.h, pen.v);
        drawLabel(o, "28", 14, 1, pen.h, pen.v);
    }
    for (int depth : {1, 16, 40}) {
        Offscreen o(rect(0, 0, 16, 10), static_cast<std::int16_t>(depth));
        drawLabel(o, "8", 12, 1, 2, 9);
        // Black reads back as exactly 0 at each of these depths, so one test counts ink for them
        // all.
        int ink = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x)
                ink += colorAt(o, x, y) == 0u;
        EXPECT_GT(ink, 3) << depth;
    }
}

TEST(Text, EmptyStringAndNoPortDoNothing)
{
    Offscreen o(rect(0, 0, 10, 10), 32);
    const std::vector<std::uint8_t> before = bytesOf(o);
    EXPECT_EQ(drawLabel(o, "", 9, 1, 2, 8).width, 0);
    EXPECT_EQ(bytesOf(o), before);

    // Absurd sizes are drawn at a bounded size instead of exhausting memory.
    Offscreen big(rect(0, 0, 40, 40), 32);
    const Drawn huge = drawLabel(big, "8", 30000, 1, 0, 39);
    EXPECT_GT(huge.width, 0);
    // Unbounded, a digit at size 30000 would be thousands of pixels wide.
    EXPECT_LE(huge.width, 512);

    PortScope none(nullptr);
    const auto label = counted("12");
    EXPECT_EQ(measureString(label.c_str()), 0);
    drawCountedString(label.c_str());
    FontMetrics m;
    // The preset value shows that without a port the metrics are zeroed, not left untouched.
    m.ascent = 7;
    fontMetrics(m);
    EXPECT_EQ(m.ascent, 0);
}

}  // namespace
}  // namespace kestrel
