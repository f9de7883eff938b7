#pragma once
// How well a text colour reads against the pixels it is drawn over, by the contrast ratio of
// relative luminances: (L1 + 0.05) / (L2 + 0.05), lighter over darker, from 1 (the same) to 21
// (black and white), with each channel taken from sRGB to linear light first.

#include <array>
#include <cstdint>

#include "analysis/menu_design.h"

namespace kestrel {

// Below this a text is hard to read.
inline constexpr double kMinimumTextContrast = 3.0;

// 0 (black) .. 1 (white).
double relativeLuminance(RgbTriple color);
double contrastRatio(RgbTriple a, RgbTriple b);

// The contrast of a text colour against the pixels of its area, fed one pixel at a time.
//
// The measure is the ratio that nine in ten of the area's pixels reach (the 10th percentile of
// the pixels' ratios). The mean colour would hide a background of two halves, one of which
// swallows the text (black text over black and white halves averages to a readable grey); the
// single worst pixel would fail any area with a speck or an antialiased edge of the text's
// colour. When more than a tenth of an area reads poorly, some letters are likely to land
// there.
class TextContrastMeter {
public:
    explicit TextContrastMeter(RgbTriple text);

    void add(RgbTriple pixel);
    bool empty() const { return count_ == 0; }
    // The measure, rounded down to a hundredth; 21 for an empty area (nothing to read against).
    double ratio() const;

private:
    static constexpr int kBins = 2001;   // ratios 1.00 .. 21.00 in steps of 0.01
    double textLuminance_ = 0;
    std::uint64_t count_ = 0;
    std::array<std::uint32_t, kBins> bins_{};
};

}  // namespace kestrel
