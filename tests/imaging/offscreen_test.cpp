/*
 * Creates buffers of several depths and bounds and reads them back to fix which requests are
 * refused, what a new buffer holds, how fill lays out a pixel, and how erase and invert behave.
 * Layout checks look at raw bytes; the others use readPixelArgb, which counts from the buffer's
 * top left corner and not from its bounds. The last two tests also involve the shared current
 * port, which erase must restore and a dying buffer must give up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/offscreen.h"
#include "imaging/port_scope.h"

namespace kestrel {
namespace {

// Takes the edges in makeRect's order; Rect16's own fields run top, left, bottom, right.
Rect16 rect(int left, int top, int right, int bottom)
{
    Rect16 r;
    makeRect(r, left, top, right, bottom);
    return r;
}

// Every byte of the pixel area (padding excluded).
std::vector<std::uint8_t> pixelBytes(const Offscreen& o)
{
    const PixelMap& pm = *o.pixelMap();
    // Rounds up to whole bytes: 9 one-bit pixels take (9 + 7) / 8 = 2 bytes.
    const int rowLength = (pm.width() * pm.pixelSize + 7) / 8;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < pm.height(); ++y)
        out.insert(out.end(), pm.baseAddr + y * pm.rowBytes, pm.baseAddr + y * pm.rowBytes + rowLength);
    return out;
}

struct DepthCase {
    int asked;
    int created;   // 0: no buffer
};

class OffscreenDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(OffscreenDepth, CreatesTheDepthOfTheTable)
{
    // Thirteen one-bit pixels do not fill whole bytes, so rowBytes must be at least 2 there.
    const Offscreen o(rect(0, 0, 13, 7), static_cast<std::int16_t>(GetParam().asked));
    EXPECT_EQ(o.isValid(), GetParam().created != 0);
    EXPECT_EQ(o.depth(), GetParam().created);
    // The colour mask below compares the top five bits of each channel, which is what a 16-bit
    // pixel stores.
    if (o.isValid()) {
        EXPECT_EQ(o.pixelMap()->bounds, rect(0, 0, 13, 7));
        EXPECT_GE(o.pixelMap()->rowBytes * 8, 13 * o.depth());
        // A fresh buffer is white at every depth.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(readPixelArgb(*o.pixelMap(), x, y) & 0xF8F8F8u, 0xF8F8F8u) << x << "," << y;
    } else {
        EXPECT_EQ(o.port(), nullptr);
        EXPECT_EQ(o.pixelMap(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OffscreenDepth,
                         ::testing::Values(DepthCase{1, 1}, DepthCase{40, 8}, DepthCase{24, 32},
                                           DepthCase{16, 16}, DepthCase{32, 32}, DepthCase{0, 0},
                                           DepthCase{7, 0}, DepthCase{-32, 0}));

TEST(Offscreen, RefusesEmptyBoundsAndHugeBuffers)
{
    EXPECT_FALSE(Offscreen(rect(10, 10, 10, 20), 32).isValid());
    EXPECT_FALSE(Offscreen(rect(10, 10, 5, 20), 32).isValid());
    // 32767 x 32767 x 4 bytes is far beyond 256 MiB.
    EXPECT_FALSE(Offscreen(rect(0, 0, 32767, 32767), 32).isValid());
    // A negative origin is fine, since only the extent counts: 720 x 480 x 4 = 1,382,400 bytes.
    EXPECT_TRUE(Offscreen(rect(-5, -5, 715, 475), 32).isValid());
}

TEST(Offscreen, NewThirtyTwoBitBufferIsWhiteWithZeroAlpha)
{
    const Offscreen o(rect(0, 0, 3, 2), 32);
    // Walks both rows as one run of six pixels, taking rowBytes to be 3 * 4 = 12.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint8_t* p = o.pixelMap()->baseAddr + 4 * i;
        EXPECT_EQ(p[0], 0x00);
        EXPECT_EQ(pixelColor(p), 0xFFFFFFu);
    }
}

TEST(OffscreenFill, ThirtyTwoBitStoresAlphaRedGreenBlueBytes)
{
    Offscreen o(rect(100, 50, 111, 57), 24);
    o.fill(0x0000FFFFu);
    const std::vector<std::uint8_t> bytes = pixelBytes(o);
    ASSERT_EQ(bytes.size(), 11u * 7u * 4u);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        EXPECT_EQ(bytes[i], 0x00);
        EXPECT_EQ(bytes[i + 1], 0x00);
        EXPECT_EQ(bytes[i + 2], 0xFF);
        EXPECT_EQ(bytes[i + 3], 0xFF);
    }
}

TEST(OffscreenFill, SixteenBitStoresFiveBitChannelsHighByteFirst)
{
    // The top stored bit follows bit 31 alone: 0x7FFF0000 has it clear and red 31, giving 0 11111
    // 00000 00000 = 0x7C00.
    struct Case {
        std::uint32_t argb;
        std::uint8_t high, low;
    };
    // 0x80123456: bit 31 set; red 0x12 >> 3 = 2, green 0x34 >> 3 = 6, blue 0x56 >> 3 = 10
    // -> 1 00010 00110 01010 = 0x88CA.
    for (const Case c : {Case{0x80123456u, 0x88, 0xCA}, Case{0x00FFFFFFu, 0x7F, 0xFF},
                         Case{0x00000000u, 0x00, 0x00}, Case{0x7FFF0000u, 0x7C, 0x00}}) {
        Offscreen o(rect(0, 0, 5, 3), 16);
        o.fill(c.argb);
        const std::vector<std::uint8_t> bytes = pixelBytes(o);
        ASSERT_EQ(bytes.size(), 5u * 3u * 2u);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            ASSERT_EQ(bytes[i], c.high) << std::hex << c.argb;
            ASSERT_EQ(bytes[i + 1], c.low) << std::hex << c.argb;
        }
    }
}

TEST(OffscreenFill, LeavesGrayAndOneBitBuffersUnchanged)
{
    for (int depth : {40, 1}) {
        Offscreen o(rect(0, 0, 9, 4), static_cast<std::int16_t>(depth));
        const std::vector<std::uint8_t> before = pixelBytes(o);
        // Black would show in these white buffers, so equal bytes mean that fill did nothing.
        o.fill(0xFF000000u);
        EXPECT_EQ(pixelBytes(o), before) << depth;
    }
}

TEST(Offscreen, EraseUsesBackColourAndRestoresCurrentPort)
{
    Offscreen other(rect(0, 0, 2, 2), 32);
    Offscreen o(rect(0, 0, 4, 4), 32);
    // The low bytes are dropped, not rounded: 0x34FF counts as 0x34.
    o.port()->backColor = RgbColor{0x1200, 0x34FF, 0x5600};
    {
        PortScope outer(other.port());
        // The buffer must paint itself although another port is current, then make that port
        // current again.
        o.erase();
        EXPECT_EQ(currentPort(), other.port());
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(readPixelArgb(*o.pixelMap(), x, y) & 0xFFFFFFu, 0x123456u);
    // Each channel is complemented: 0xFF - 0x12 = 0xED, 0xFF - 0x34 = 0xCB, 0xFF - 0x56 = 0xA9.
    o.invert();
    EXPECT_EQ(readPixelArgb(*o.pixelMap(), 3, 3) & 0xFFFFFFu, 0xEDCBA9u);
}

TEST(Offscreen, DestroyingTheCurrentPortClearsIt)
{
    {
        auto o = std::make_unique<Offscreen>(rect(0, 0, 2, 2), 32);
        // Set without a PortScope, so only the buffer's destruction can keep the current port from
        // dangling.
        setCurrentPort(o->port());
    }
    EXPECT_EQ(currentPort(), nullptr);
}

}  // namespace
}  // namespace kestrel
