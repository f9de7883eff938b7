/*
 * Checks the button mask under each button area: whether it lets anything of the artwork through
 * and whether it is pure black and white. checkButtonMasks counts the pixels of each area in a
 * fresh MaskCounts and draws both conclusions from it. One button can get both findings, and
 * buttons without an area are skipped.
 */
#include <algorithm>

#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// The last three counts exclude each other, while shows is kept apart from them: a light gray
// pixel raises both shows and gray. impureBox surrounds the pixels of those last three counts.
struct MaskCounts {
    std::uint32_t shows = 0;         // luminance of half gray or more: the artwork shows
    std::uint32_t gray = 0;          // grays between black and white
    std::uint32_t colored = 0;       // other colours
    std::uint32_t transparent = 0;   // not covered by the mask layer
    Rect16 impureBox{-1, -1, -1, -1};
};

std::string plural(std::uint32_t n, const char* what)
{
    return countText(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

void checkButtonMasks(PixelMap* pixels, const MenuDesign& design, std::vector<Finding>& out)
{
    if (!readable(pixels, design.frame)) {
        return;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& area = design.buttonRegions.rects[id];
        if (rectIsEmpty(area)) {
            continue;
        }
        // The mask file is the crop of columns left .. right-1 and rows top .. bottom-1.
        const int left = std::max<int>(area.left, 0);
        // Clamping to the frame keeps the reads inside the image. right and bottom are exclusive
        // here, so an area of x 60-299 is examined in columns 60 to 298, just like the file that
        // is written.
        const int top = std::max<int>(area.top, 0);
        const int right = std::min<int>(area.right, design.frame.width);
        const int bottom = std::min<int>(area.bottom, design.frame.height);
        MaskCounts counts;
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* p = pixelAt(pixels, left, y);
            for (int x = left; x < right; ++x, p += kBytesPerPixel) {
                const std::uint32_t color = pixelColor(p);
                // This comes before the purity test because that test leaves the loop body early
                // for white pixels, which would then never count as showing.
                if (grayOf(color) >= 128) {
                    ++counts.shows;
                }
                // Coverage is tested before colour, so a pixel the layer does not cover fully
                // counts as transparent even if its colour reads as black or white.
                if (p[0] != 255) {
                    ++counts.transparent;
                } else if (color == 0x000000 || color == 0xFFFFFF) {
                    continue;
                } else if (p[1] == p[2] && p[2] == p[3]) {
                    ++counts.gray;
                } else {
                    ++counts.colored;
                }
                extendBox(counts.impureBox, x, y);
            }
        }
        // Converts the exclusive ends back to inclusive bounds for the message and the finding.
        const Rect16 crop{std::int16_t(top), std::int16_t(left), std::int16_t(bottom - 1),
                          std::int16_t(right - 1)};
        // No pixel reached a gray of 128. A mask painted entirely in dark gray ends up here as
        // well and also gets the warning below.
        if (counts.shows == 0) {
            out.push_back(makeFinding(
                FindingKind::MaskEmpty, Severity::Error, kButtonMaskImage,
                buttonName(id) + "'s mask (" + boundsText(crop) +
                    ") has no white pixel, so none of its artwork will show. Paint the mask "
                    "white where the artwork shows.",
                id, crop));
        }
        if (counts.gray + counts.colored + counts.transparent == 0) {
            continue;
        }
        std::string what;
        // Joins the parts that apply with commas, as in "3 gray pixels (soft edges), 1 coloured
        // pixel".
        auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
        if (counts.gray > 0) {
            add(plural(counts.gray, "gray pixel") + " (soft edges)");
        }
        if (counts.colored > 0) {
            add(plural(counts.colored, "coloured pixel"));
        }
        if (counts.transparent > 0) {
            add(plural(counts.transparent, "transparent pixel") + " (cyan in the mask file)");
        }
        out.push_back(makeFinding(
            FindingKind::MaskNotBlackWhite, Severity::Warning, kButtonMaskImage,
            buttonName(id) + "'s mask is not pure black and white: " + what +
                ". Whatever reads the mask decides where they show; paint it in black and white "
                "only, without antialiasing.",
            id, counts.impureBox));
    }
}

}  // namespace kestrel
