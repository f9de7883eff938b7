/*
 * Measures how well the text colour of each button's text area stands out from the picture behind
 * it, and warns where the contrast is too low. The pixels of an area go one by one into a
 * TextContrastMeter made for that text colour, and its ratio is then held against
 * kMinimumTextContrast. A new meter for each area keeps one background from affecting the next.
 */
#include <algorithm>
#include <cstdio>

#include "analysis/image_roles.h"
#include "analysis/text_contrast.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// "1.14:1"
std::string ratioText(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", ratio);
    return text;
}

std::uint32_t colorOf(RgbTriple c)
{
    // Red 18, green 52 and blue 86 become 0x123456, the form hexColor is given.
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | std::uint32_t{c.blue};
}

}  // namespace

void checkTextContrast(PixelMap* frame, const MenuDesign& design, std::vector<Finding>& out)
{
    if (!readable(frame)) {
        return;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& area = design.actionRegions.rects[id];
        // The main text area is measured without a look at its button region; the others need both
        // rectangles.
        if (rectIsEmpty(area) || (id != kButtonMain && rectIsEmpty(design.buttonRegions.rects[id]))) {
            continue;   // no area, or one that is ignored (area-without-button)
        }
        const RgbTriple text = id == kButtonMain ? design.mainTextColor : design.buttonTextColor[id];
        TextContrastMeter meter(text);
        // Inclusive bounds, cut at the frame.
        const int left = std::max<int>(area.left, 0);
        const int top = std::max<int>(area.top, 0);
        const int right = std::min<int>(area.right, design.frame.width - 1);
        const int bottom = std::min<int>(area.bottom, design.frame.height - 1);
        // An area wholly outside the frame leaves an empty range here, so the meter gets no pixel
        // and meter.empty() skips it below.
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t* p = pixelAt(frame, left, y);
            for (int x = left; x <= right; ++x, p += kBytesPerPixel) {
                // p[0] is the alpha and takes no part in the contrast.
                meter.add(RgbTriple{p[1], p[2], p[3]});
            }
        }
        if (meter.empty() || meter.ratio() >= kMinimumTextContrast) {
            continue;
        }
        out.push_back(makeFinding(
            FindingKind::TextContrastLow, Severity::Warning, kTextAreaImage,
            "the text colour " + hexColor(colorOf(text)) + " reaches only " +
                ratioText(meter.ratio()) + " against the background of " + areaName(kTextAreaImage, id) +
                " (the contrast that nine in ten of its pixels give; 3:1 is the least for text "
                "that can be read): the text will be hard to read. Make the background there "
                "lighter or darker, or the text colour.",
            id, area));
    }
}

}  // namespace kestrel
