#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "dvdcheck/disc.h"
#include "dvdcheck/subpicture.h"

namespace kestrel::dvdcheck {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 4 x 2 unit at columns 10..13, rows 20..21: the top field holds 1 1 2 3 (runs of the
// 4-bit form), the bottom field 2 2 2 2 (one run of the 8-bit form).
Bytes smallUnit()
{
    Bytes unit = {0, 0, 0, 0,          // size and control offset, set below
                  0x96, 0x70,          // top field: 2 x 1, 1 x 2, 1 x 3, padding
                  0x12};               // bottom field: 4 x 2
    const std::size_t control = unit.size();
    const Bytes commands = {0x00, 0x00, std::uint8_t(control >> 8), std::uint8_t(control),
                            0x03, 0x32, 0x10,                     // colours: e2 3, e1 2, pattern 1, background 0
                            0x04, 0xF8, 0x40,                     // contrasts: e2 15, e1 8, pattern 4, background 0
                            0x05, 0x00, 0xA0, 0x0D, 0x01, 0x40, 0x15,   // columns 10..13, rows 20..21
                            0x06, 0x00, 0x04, 0x00, 0x06,        // top field at 4, bottom at 6
                            0x01, 0xFF};
    unit.insert(unit.end(), commands.begin(), commands.end());
    unit[0] = std::uint8_t(unit.size() >> 8);
    unit[1] = std::uint8_t(unit.size());
    unit[2] = std::uint8_t(control >> 8);
    unit[3] = std::uint8_t(control);
    return unit;
}

// A 2048-byte program stream pack carrying `payload` in private stream 1, substream 0x20.
Bytes pack(const Bytes& payload)
{
    const std::size_t length = 3 + 5 + 1 + payload.size();
    const std::uint8_t header[] = {
        0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8,               // pack header
        0, 0, 1, 0xBD, std::uint8_t(length >> 8), std::uint8_t(length), 0x81, 0x80, 5,
        0x21, 0, 1, 0, 1,                                                          // PTS
        0x20};                                                                     // substream
    Bytes p(2048, 0xFF);
    std::copy(std::begin(header), std::end(header), p.begin());
    std::copy(payload.begin(), payload.end(), p.begin() + std::ptrdiff_t(sizeof header));
    return p;
}

TEST(Subpicture, DecodesBothFieldsColoursAndContrasts)
{
    const Subpicture sp = decodeSubpicture(smallUnit());
    ASSERT_TRUE(sp.valid);
    EXPECT_EQ(sp.left, 10);
    EXPECT_EQ(sp.right, 13);
    EXPECT_EQ(sp.top, 20);
    EXPECT_EQ(sp.bottom, 21);
    EXPECT_EQ(sp.colorIndex, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(sp.contrast, (std::array<int, 4>{0, 4, 8, 15}));
    const int top[] = {1, 1, 2, 3};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(sp.at(10 + x, 20), top[x]);
        EXPECT_EQ(sp.at(10 + x, 21), 2);
    }
    EXPECT_EQ(sp.at(9, 20), -1);
    EXPECT_EQ(sp.at(14, 21), -1);
    EXPECT_EQ(sp.at(10, 22), -1);
}

TEST(Subpicture, CollectedAcrossPacks)
{
    const Bytes unit = smallUnit();
    SubpictureCollector collector;
    const Bytes noise(2048, 0x47);
    collector.addPack(noise.data(), noise.size());
    collector.addPack(pack(Bytes(unit.begin(), unit.begin() + 10)).data());
    EXPECT_FALSE(collector.complete());
    collector.addPack(pack(Bytes(unit.begin() + 10, unit.end())).data());
    ASSERT_TRUE(collector.complete());
    EXPECT_EQ(collector.unit(), unit);
}

TEST(Subpicture, BrokenUnitsAreNotDecoded)
{
    const Bytes good = smallUnit();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"control offset past the end", 2, 0x7F},
        {"size past the data", 0, 0x7F},
        {"area past the frame", 19, 0xAF},          // right column 0xF0D
        {"bottom field past the end", 28, 0x7F},
        {"unknown command", 29, 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes unit = good;
        unit[c.at] = c.value;
        EXPECT_FALSE(decodeSubpicture(unit).valid);
    }
    Bytes truncated = good;
    truncated.resize(3);
    EXPECT_FALSE(decodeSubpicture(truncated).valid);
}

TEST(ColourTable, YCrCbBackToRgb)
{
    // The entries spumux writes for white, black, red, yellow and blue.
    EXPECT_EQ(rgbOfYCrCb(0xEB8080), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgbOfYCrCb(0x108080), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgbOfYCrCb(0x52F05A), (std::array<int, 3>{255, 1, 0}));
    EXPECT_EQ(rgbOfYCrCb(0xD29210), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(rgbOfYCrCb(0x296EF0), (std::array<int, 3>{0, 0, 255}));
}

}  // namespace
}  // namespace kestrel::dvdcheck
