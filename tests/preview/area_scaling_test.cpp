// Resampling by area: exact means on small rows, and no line lost at the preview's sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/offscreen.h"
#include "ui/preview/area_scaling.h"

namespace kestrel {
namespace {

Rect16 sized(int w, int h) { return Rect16{0, 0, static_cast<std::int16_t>(h), static_cast<std::int16_t>(w)}; }

// One row of gray levels, resampled to `width` pixels; the result's gray levels.
std::vector<int> resampleRow(const std::vector<int>& grays, int width)
{
    Offscreen src(sized(int(grays.size()), 1), 32);
    for (std::size_t x = 0; x < grays.size(); ++x) {
        writePixelArgb(*src.pixelMap(), int(x), 0, 0xFF000000u | 0x010101u * std::uint32_t(grays[x]));
    }
    Offscreen dst(sized(width, 1), 32);
    dst.fill(0xFF0000FFu);
    scaleByArea(*src.pixelMap(), sized(int(grays.size()), 1), *dst.pixelMap(), sized(width, 1));
    std::vector<int> out;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t argb = readPixelArgb(*dst.pixelMap(), x, 0);
        EXPECT_EQ(argb >> 24, 0xFFu);
        EXPECT_EQ(argb & 0xFF, (argb >> 8) & 0xFF) << "channels are kept apart";
        out.push_back(int(argb & 0xFF));
    }
    return out;
}

struct RowCase {
    const char* what;
    std::vector<int> source;
    int width;
    std::vector<int> expected;
};

class AreaRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(AreaRowTest, EachPixelIsTheMeanOfTheAreaItCovers)
{
    EXPECT_EQ(resampleRow(GetParam().source, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AreaRowTest,
    ::testing::Values(RowCase{"same size", {0, 90, 255}, 3, {0, 90, 255}},
                      RowCase{"halved, halves round up", {0, 255, 10, 20}, 2, {128, 15}},
                      // 3 -> 2: thirds, (2a + b) / 3 and (b + 2c) / 3
                      RowCase{"two thirds", {0, 255, 30}, 2, {85, 105}},
                      RowCase{"to one pixel", {10, 20, 30, 40, 50}, 1, {30}},
                      RowCase{"doubled", {7, 200}, 4, {7, 7, 200, 200}},
                      // 2 -> 3: the middle pixel straddles both
                      RowCase{"one and a half", {0, 255}, 3, {0, 128, 255}}),
    [](const ::testing::TestParamInfo<RowCase>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A one-pixel black line across white, at every row and every column in turn: at the
// preview's sizes, down to half, the scaled picture always shows it with at least a quarter of
// its strength. The axes are resampled independently, so a strip one pixel thick stands for
// the whole picture.
TEST(AreaScaling, NoLineVanishesAtPreviewSizes)
{
    struct Size {
        int w;
        int h;
    };
    for (const Size size : {Size{720, 450}, Size{480, 320}, Size{506, 337}, Size{360, 240}}) {
        for (const bool rows : {true, false}) {
            const int lines = rows ? 480 : 720;
            const int shown = rows ? size.h : size.w;
            const Rect16 source = rows ? sized(1, lines) : sized(lines, 1);
            const Rect16 target = rows ? sized(1, shown) : sized(shown, 1);
            Offscreen src(source, 32);
            Offscreen dst(target, 32);
            int lost = 0;
            for (int line = 0; line < lines; ++line) {
                src.fill(0xFFFFFFFFu);
                writePixelArgb(*src.pixelMap(), rows ? 0 : line, rows ? line : 0, 0xFF000000u);
                scaleByArea(*src.pixelMap(), source, *dst.pixelMap(), target);
                int darkest = 255;
                for (int i = 0; i < shown; ++i) {
                    const std::uint32_t argb = readPixelArgb(*dst.pixelMap(), rows ? 0 : i, rows ? i : 0);
                    darkest = std::min(darkest, int(argb & 0xFF));
                }
                lost += darkest > 255 - 255 / 4 ? 1 : 0;
            }
            EXPECT_EQ(lost, 0) << (rows ? "rows" : "columns") << " at " << size.w << " x " << size.h;
        }
    }
}

TEST(AreaScaling, WrongDepthOrRectanglesWriteNothing)
{
    Offscreen src(sized(8, 8), 32);
    src.fill(0xFF000000u);
    Offscreen gray(sized(4, 4), 40);
    Offscreen dst(sized(4, 4), 32);
    dst.fill(0xFF123456u);
    scaleByArea(*src.pixelMap(), sized(8, 8), *gray.pixelMap(), sized(4, 4));
    scaleByArea(*src.pixelMap(), sized(9, 8), *dst.pixelMap(), sized(4, 4));   // beyond the source
    scaleByArea(*src.pixelMap(), sized(8, 8), *dst.pixelMap(), sized(5, 4));   // beyond the target
    scaleByArea(*src.pixelMap(), Rect16{2, 2, 2, 6}, *dst.pixelMap(), sized(4, 4));   // empty
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            ASSERT_EQ(readPixelArgb(*dst.pixelMap(), x, y), 0xFF123456u);
        }
    }
}

}  // namespace
}  // namespace kestrel
