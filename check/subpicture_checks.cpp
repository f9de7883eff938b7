/*
 * Tallies the colours and the uncovered pixels of a subpicture layer, then judges the tally
 * against the design's slot colours. gatherSubpictureStats has to run first: it makes the one pass
 * over the picture, and the checks read only the SubpictureStats it fills. A colour that is no
 * slot goes to one of two findings, antialiasing if it is a blend of two slots and extra colours
 * if it is not. Both checks use the same two predicates, so no colour is reported by both. Each
 * check adds at most one finding, with a box around all the pixels it counts.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// Shifts of 0, 8 and 16 pick the three channels: 0x12AB34 shifted by 8 leaves 0xAB, 171. The
// result is an int so that differences between channels can be negative.
int channel(std::uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

bool isSlot(std::uint32_t color, const MenuDesign& design)
{
    // The cap of 4 holds even if subpictureColorCount is larger.
    for (int i = 0; i < design.subpictureColorCount && i < 4; ++i) {
        if (rgbValue(design.subpictureColors[i]) == color) {
            return true;
        }
    }
    return false;
}

// True when `color` lies between slot colours a and b (not at either end), within kBlendLevels
// in every channel; `pair` then names them.
bool blendOf(std::uint32_t color, const MenuDesign& design, std::pair<std::uint32_t, std::uint32_t>& pair)
{
    const int n = std::min<int>(design.subpictureColorCount, 4);
    for (int i = 0; i < n; ++i) {
        // j starts after i, so a pair is tried once. The first pair that fits wins, in slot order,
        // even if a later one would lie closer.
        for (int j = i + 1; j < n; ++j) {
            const std::uint32_t a = rgbValue(design.subpictureColors[i]);
            const std::uint32_t b = rgbValue(design.subpictureColors[j]);
            double dot = 0;
            double length = 0;
            // Projects the colour on the line from a to b, with the channels as coordinates. For
            // grey 128 between black and white, dot is 3 * 128 * 255 = 97920 and length 3 * 255 *
            // 255 = 195075, so t is about 0.502.
            for (int shift = 0; shift <= 16; shift += 8) {
                const double ab = channel(b, shift) - channel(a, shift);
                dot += (channel(color, shift) - channel(a, shift)) * ab;
                length += ab * ab;
            }
            // Two slots of the same colour span no line, and t would be a division by zero.
            if (length == 0) {
                continue;
            }
            const double t = dot / length;
            if (t <= 0 || t >= 1) {
                continue;
            }
            bool close = true;
            for (int shift = 0; shift <= 16 && close; shift += 8) {
                // A t in range is not enough, as the colour may lie far off the line: pure red
                // between black and white has t = 1/3, which expects 85 in each channel, and its
                // red is 170 away.
                const double expected = channel(a, shift) + t * (channel(b, shift) - channel(a, shift));
                close = std::fabs(channel(color, shift) - expected) <= kBlendLevels;
            }
            if (close) {
                pair = {a, b};
                return true;
            }
        }
    }
    return false;
}

std::string pixelsText(std::uint32_t n)
{
    return countText(n) + " pixel" + (n == 1 ? "" : "s");
}

}  // namespace

void gatherSubpictureStats(PixelMap* pixels, SubpictureStats& stats, const DesignFrame& frame)
{
    stats = SubpictureStats{};
    if (!readable(pixels, frame)) {
        return;
    }
    // Holds indices into stats.colors, not pointers, because push_back may move the entries.
    std::unordered_map<std::uint32_t, std::size_t> where;
    std::uint32_t lastColor = 0;
    // This value means that no colour has been looked up yet; the 0 in lastColor cannot say so, as
    // 0 may be a colour of the picture.
    std::size_t last = std::size_t(-1);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* p = pixelAt(pixels, 0, y);
        for (int x = 0; x < frame.width; ++x, p += kBytesPerPixel) {
            // Anything short of full alpha counts as transparent, even 254, and stays out of the
            // colour tally.
            if (p[0] != 255) {
                ++stats.transparent;
                extendBox(stats.transparentBox, x, y);
                continue;
            }
            const std::uint32_t color = pixelColor(p);
            // The map is asked only when the colour differs from the last opaque pixel's, so a
            // flat area costs one lookup per run.
            if (last == std::size_t(-1) || color != lastColor) {
                lastColor = color;
                // The size before the push is the index the new entry gets. For a known colour
                // try_emplace changes nothing and returns the stored index.
                const auto found = where.try_emplace(color, stats.colors.size());
                if (found.second) {
                    stats.colors.push_back(ColorCount{color, 0, Rect16{-1, -1, -1, -1}});
                }
                last = found.first->second;
            }
            ColorCount& entry = stats.colors[last];
            ++entry.pixels;
            extendBox(entry.box, x, y);
        }
    }
    // Puts the colours with the most pixels first, which the "largest" list in
    // checkSubpictureColors relies on. Equal counts keep their order of first appearance. The
    // indices in `where` no longer fit after this.
    std::stable_sort(stats.colors.begin(), stats.colors.end(),
                     [](const ColorCount& a, const ColorCount& b) { return a.pixels > b.pixels; });
}

void checkSubpictureColors(const SubpictureStats& stats, const MenuDesign& design,
                           std::vector<Finding>& out)
{
    std::vector<const ColorCount*> extra;
    std::uint64_t pixels = 0;
    Rect16 box{-1, -1, -1, -1};
    for (const ColorCount& c : stats.colors) {
        std::pair<std::uint32_t, std::uint32_t> pair;
        if (isSlot(c.color, design) || blendOf(c.color, design, pair)) {
            continue;
        }
        extra.push_back(&c);
        pixels += c.pixels;
        extendBox(box, c.box);
    }
    if (extra.empty()) {
        return;
    }
    std::string slots;
    for (int i = 0; i < design.subpictureColorCount && i < 4; ++i) {
        slots += (i == 0 ? "" : " ") + hexColor(rgbValue(design.subpictureColors[i]));
    }
    std::string largest;
    for (std::size_t i = 0; i < extra.size() && i < 3; ++i) {
        largest += (i == 0 ? "" : "; ") + hexColor(extra[i]->color) + " " +
                   pixelsText(extra[i]->pixels) + " at " + boundsText(extra[i]->box);
    }
    const std::size_t n = extra.size();
    out.push_back(makeFinding(
        FindingKind::SubpictureColors, Severity::Error, kSubpictureImage,
        "The subpicture has " + std::to_string(n) + " colour" + (n == 1 ? "" : "s") +
            " besides its four slot colours (" + slots + "), in " + pixelsText(std::uint32_t(pixels)) +
            " that are in no slot (" + (n > 3 ? "largest: " : "") + largest +
            "). Draw the subpicture in at most four flat colours.",
        kNoButton, box));
}

void checkSubpictureAntialiasing(const SubpictureStats& stats, const MenuDesign& design,
                                 std::vector<Finding>& out)
{
    std::uint64_t pixels = 0;
    std::size_t colors = 0;
    Rect16 box{-1, -1, -1, -1};
    std::pair<std::uint32_t, std::uint32_t> commonest{0, 0};
    std::uint32_t commonestPixels = 0;
    for (const ColorCount& c : stats.colors) {
        std::pair<std::uint32_t, std::uint32_t> pair;
        // The slot test comes first because a slot colour may itself lie between two others, as a
        // grey slot does between black and white, and is then no blend.
        if (isSlot(c.color, design) || !blendOf(c.color, design, pair)) {
            continue;
        }
        ++colors;
        pixels += c.pixels;
        extendBox(box, c.box);
        // This finds the pair of the single most frequent blended colour, not the pair with the
        // largest sum. On a tie the earlier colour stays.
        if (c.pixels > commonestPixels) {
            commonestPixels = c.pixels;
            commonest = pair;
        }
    }
    if (colors == 0) {
        return;
    }
    out.push_back(makeFinding(
        FindingKind::SubpictureAntialiased, Severity::Error, kSubpictureImage,
        "The subpicture has antialiased edges: " + pixelsText(std::uint32_t(pixels)) + " in " +
            std::to_string(colors) + " blended colour" + (colors == 1 ? "" : "s") +
            " between slot colours (most between " + hexColor(commonest.first) + " and " +
            hexColor(commonest.second) +
            ") are in no slot. Draw it with antialiasing off.",
        kNoButton, box));
}

void checkSubpictureTransparency(const SubpictureStats& stats, std::vector<Finding>& out)
{
    if (stats.transparent == 0) {
        return;
    }
    out.push_back(makeFinding(
        FindingKind::SubpictureTransparent, Severity::Error, kSubpictureImage,
        "The subpicture layer does not cover " + pixelsText(stats.transparent) +
            ": they become cyan (0,255,255) in DSC_SP.bmp, while the colour slots count them as "
            "white. Fill the whole layer with one of its colours.",
        kNoButton, stats.transparentBox));
}

}  // namespace kestrel
