/*
 * Writes single pixels and reads them back to fix what each depth preserves, how colours become
 * gray and how one-bit pixels are packed.
 */
#include <gtest/gtest.h>

#include "imaging/offscreen.h"

namespace kestrel {
namespace {

TEST(PixelMap, GrayWeightsRound)
{
    EXPECT_EQ(grayOf(0x000000u), 0);
    EXPECT_EQ(grayOf(0xFFFFFFu), 255);
    EXPECT_EQ(grayOf(0xFF0000u), 76);    // 255 * .299 = 76.2
    EXPECT_EQ(grayOf(0x00FF00u), 150);   // 149.7
    EXPECT_EQ(grayOf(0x0000FFu), 29);    // 29.1
    EXPECT_EQ(grayOf(0x808080u), 128);
}

// Alpha survives only in the 32-bit case; the other depths read back as opaque.
struct RoundTrip {
    int depth;
    std::uint32_t written;
    std::uint32_t read;
};

class PixelRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PixelRoundTrip, ReadsBackWhatTheDepthKeeps)
{
    Rect16 r;
    makeRect(r, 0, 0, 11, 3);
    Offscreen o(r, static_cast<std::int16_t>(GetParam().depth));
    ASSERT_TRUE(o.isValid());
    PixelMap& pm = *o.pixelMap();
    // At one bit, pixels 8, 9 and 10 share the second byte of the row, so a write must change a
    // single bit of it.
    writePixelArgb(pm, 9, 1, GetParam().written);
    EXPECT_EQ(readPixelArgb(pm, 9, 1), GetParam().read);
    // Neighbours keep their white.
    EXPECT_EQ(readPixelArgb(pm, 8, 1) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(readPixelArgb(pm, 10, 1) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(readPixelArgb(pm, 9, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

// Multiples of 8 survive 16 bits, pure red turns into gray 76 = 0x4C, and the one-bit threshold
// lies between 0x7F and 0x80.
INSTANTIATE_TEST_SUITE_P(
    Depths, PixelRoundTrip,
    ::testing::Values(RoundTrip{32, 0x12345678u, 0x12345678u},
                      RoundTrip{16, 0x00FF0000u, 0xFFFF0000u},
                      RoundTrip{16, 0x00081018u, 0xFF081018u},
                      RoundTrip{40, 0x00808080u, 0xFF808080u},
                      RoundTrip{40, 0x00FF0000u, 0xFF4C4C4Cu},
                      RoundTrip{1, 0x00000000u, 0xFF000000u},
                      RoundTrip{1, 0x007F7F7Fu, 0xFF000000u},
                      RoundTrip{1, 0x00808080u, 0xFFFFFFFFu}));

TEST(PixelMap, OneBitIsMostSignificantBitFirst)
{
    Rect16 r;
    makeRect(r, 0, 0, 16, 1);
    Offscreen o(r, 1);
    // Black is a set bit: pixel 0 gives 0x80 in byte 0, and pixel 9 gives 0x80 >> 1 = 0x40 in byte
    // 1.
    writePixelArgb(*o.pixelMap(), 0, 0, 0);
    writePixelArgb(*o.pixelMap(), 9, 0, 0);
    EXPECT_EQ(o.pixelMap()->baseAddr[0], 0x80);
    EXPECT_EQ(o.pixelMap()->baseAddr[1], 0x40);
}

}  // namespace
}  // namespace kestrel
