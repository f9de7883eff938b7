/*
 * Measures how well a text colour stands out from the pixels fed to a meter. Each pixel's contrast
 * ratio is counted in a histogram with steps of 0.01, so memory stays fixed however many pixels
 * are added, and ratio() reads a low percentile from it.
 */
#include "analysis/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// Channel value 0 .. 255 in linear light.
struct LinearTable {
    std::array<double, 256> values{};
    LinearTable()
    {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            values[std::size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
    }
};

const LinearTable& linear()
{
    // Built on the first call, so pow runs once per channel value, not per pixel.
    static const LinearTable table;
    return table;
}

double ratioOf(double a, double b)
{
    const double lighter = std::max(a, b);
    const double darker = std::min(a, b);
    // The 0.05 terms keep black from dividing by zero and cap the ratio at 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace

double relativeLuminance(RgbTriple color)
{
    const LinearTable& t = linear();
    return 0.2126 * t.values[color.red] + 0.7152 * t.values[color.green] +
           0.0722 * t.values[color.blue];
}

double contrastRatio(RgbTriple a, RgbTriple b)
{
    return ratioOf(relativeLuminance(a), relativeLuminance(b));
}

TextContrastMeter::TextContrastMeter(RgbTriple text) : textLuminance_(relativeLuminance(text)) {}

void TextContrastMeter::add(RgbTriple pixel)
{
    const double ratio = ratioOf(textLuminance_, relativeLuminance(pixel));
    // The small addend stops a ratio such as 4.5 from truncating to bin 349 instead of 350 through
    // rounding error.
    const int bin = std::clamp(int((ratio - 1.0) * 100.0 + 1e-9), 0, kBins - 1);
    ++bins_[std::size_t(bin)];
    ++count_;
}

double TextContrastMeter::ratio() const
{
    if (count_ == 0) {
        return 21.0;
    }
    // The smallest ratio with more than a tenth of the pixels at or below it.
    const std::uint64_t tenth = count_ / 10;
    // With 100 pixels tenth is 10, so the 11th lowest decides; below 10 pixels it is the lowest.
    std::uint64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins_[std::size_t(bin)];
        if (seen > tenth) {
            return 1.0 + bin / 100.0;
        }
    }
    return 21.0;
}

}  // namespace kestrel
