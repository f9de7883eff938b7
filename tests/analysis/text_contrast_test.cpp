#include <gtest/gtest.h>

#include "analysis/text_contrast.h"

namespace kestrel {
namespace {

constexpr RgbTriple kBlack{0, 0, 0};
constexpr RgbTriple kWhite{255, 255, 255};

TEST(TextContrast, Ratios)
{
    const struct {
        RgbTriple a, b;
        double ratio;
    } cases[] = {
        {kBlack, kWhite, 21.0},
        {kWhite, kBlack, 21.0},                  // either way round
        {kBlack, kBlack, 1.0},
        {kWhite, RgbTriple{119, 119, 119}, 4.48},   // #777 on white, just under 4.5
        {kBlack, RgbTriple{255, 0, 0}, 5.25},
        {kWhite, RgbTriple{0, 0, 255}, 8.59},
        {kBlack, RgbTriple{20, 20, 24}, 1.14},      // near-black background
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01)
            << int(c.b.red) << "," << int(c.b.green) << "," << int(c.b.blue);
    }
    EXPECT_NEAR(relativeLuminance(RgbTriple{128, 128, 128}), 0.2159, 0.0005);   // sRGB, not linear
}

TEST(TextContrast, NineInTenPixelsOfTheArea)
{
    // Black text: a white area reads; half black, half white does not, though its mean
    // colour (grey) would; a few black specks in white do not count.
    const struct {
        const char* name;
        int white, black;
        bool readable;
    } cases[] = {
        {"white", 100, 0, true},
        {"half and half", 50, 50, false},
        {"one speck in ten", 90, 10, true},
        {"a bit more than a tenth", 88, 12, false},
        {"black", 0, 100, false},
    };
    for (const auto& c : cases) {
        TextContrastMeter meter(kBlack);
        for (int i = 0; i < c.white; ++i) {
            meter.add(kWhite);
        }
        for (int i = 0; i < c.black; ++i) {
            meter.add(kBlack);
        }
        EXPECT_EQ(meter.ratio() >= kMinimumTextContrast, c.readable) << c.name << ": " << meter.ratio();
    }
    TextContrastMeter grey(kWhite);
    grey.add(RgbTriple{119, 119, 119});
    EXPECT_NEAR(grey.ratio(), 4.47, 1e-9);   // 4.478, rounded down to a hundredth
    EXPECT_TRUE(TextContrastMeter(kBlack).empty());
    EXPECT_DOUBLE_EQ(TextContrastMeter(kBlack).ratio(), 21.0);
}

}  // namespace
}  // namespace kestrel
