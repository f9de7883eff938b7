#pragma once
// The single checks of a design. Each appends its findings to `out`.
//
// Checks over pixels read a 32-bit buffer of the design's frame (at least; its top-left
// frame-sized pixels are read; a check not told the frame reads the NTSC one) in which one image has just been drawn: the colour of each pixel is what analysis
// reads there, and its alpha byte says how much the image covered it (255: fully, 0: not at
// all, so the colour is whatever the buffer held before). The driver (check_design.h) clears
// the alpha bytes before each image is drawn to get that.

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/design_frame.h"
#include "analysis/menu_design.h"
#include "check/finding.h"
#include "imaging/importer.h"
#include "imaging/pixel_map.h"

namespace kestrel {

// ---- key-colour images (4, 7, 9) -------------------------------------------------------------

// A pixel is a near miss of a key colour when it is no key colour, not black or white, and
// every channel lies within this many levels of that key colour.
inline constexpr int kNearMissLevels = 24;

struct KeyColorStats {
    struct Key {
        std::uint32_t exact = 0;            // pixels exactly in the key colour
        Rect16 box{-1, -1, -1, -1};         // their bounding box (inclusive, smallest column)
        std::uint32_t near = 0;             // near misses whose nearest key this is
        Rect16 nearBox{-1, -1, -1, -1};     // inclusive
        std::uint32_t nearColor = 0;        // the commonest near-miss colour, 0x00RRGGBB
        std::uint32_t nearColorCount = 0;
        std::array<std::uint32_t, 4> candidates{};        // near-miss colours being counted
        std::array<std::uint32_t, 4> candidateCounts{};
    };
    std::array<Key, kButtonCount> keys{};
    std::uint32_t seeThrough = 0;          // pixels the image did not cover fully
    Rect16 seeThroughBox{-1, -1, -1, -1};  // inclusive
    std::uint32_t seeThroughKeyed = 0;     // of those, pixels that read as a key colour
};

// One walk over the buffer.
void gatherKeyColorStats(PixelMap* pixels, KeyColorStats& stats,
                         const DesignFrame& frame = DesignFrame{});

// `regions` is what analysis found in the same image; `image` is 4, 7 or 9.
void checkNearMisses(std::uint32_t image, const KeyColorStats& stats, std::vector<Finding>& out);
void checkAreaShapes(std::uint32_t image, const KeyColorStats& stats, const ButtonRegionMap& regions,
                     std::vector<Finding>& out);
void checkThinAreas(std::uint32_t image, const ButtonRegionMap& regions, std::vector<Finding>& out);
// `beneath` is the image drawn into the analysis buffer just before `image`.
void checkSeeThrough(std::uint32_t image, std::uint32_t beneath, const KeyColorStats& stats,
                     std::vector<Finding>& out);

// ---- areas of the analysed design ------------------------------------------------------------

// A design without the area of any numbered button, N or P (M alone is no button a player can
// choose): the page has nothing to choose, and kestrel dvd refuses it.
void checkButtonsPresent(const MenuDesign& design, std::vector<Finding>& out);
// Thumbnail and text areas in the colour of a button that has no button area (and M's
// thumbnail area, which is never used).
void checkAreasWithoutButton(const MenuDesign& design, std::vector<Finding>& out);
// Button areas that overlap, or lie fewer than kMinimumGap pixels apart.
inline constexpr int kMinimumGap = 2;
void checkOverlaps(const MenuDesign& design, std::vector<Finding>& out);
// Button and text areas outside the title-safe or action-safe area of the frame.
void checkSafeAreas(const MenuDesign& design, std::vector<Finding>& out);
// Button areas that do not start on an even row and end on an odd one.
void checkInterlaceRows(const MenuDesign& design, std::vector<Finding>& out);

// ---- button masks (image 6) ------------------------------------------------------------------

// `pixels` holds image 6 drawn as the generator draws it (over cyan with alpha 0).
void checkButtonMasks(PixelMap* pixels, const MenuDesign& design, std::vector<Finding>& out);

// ---- subpicture (image 3) --------------------------------------------------------------------

struct ColorCount {
    std::uint32_t color = 0;    // 0x00RRGGBB
    std::uint32_t pixels = 0;
    Rect16 box{-1, -1, -1, -1};   // inclusive
};
struct SubpictureStats {
    std::vector<ColorCount> colors;     // fully covered pixels by colour, most pixels first
    std::uint32_t transparent = 0;      // pixels the image did not cover fully
    Rect16 transparentBox{-1, -1, -1, -1};
};
void gatherSubpictureStats(PixelMap* pixels, SubpictureStats& stats,
                           const DesignFrame& frame = DesignFrame{});

// A colour that is not a slot colour but lies on the line between two of them, within this
// many levels in every channel, counts as an antialiased blend.
inline constexpr int kBlendLevels = 6;

// Colours outside the design's slots that are not blends of two slots.
void checkSubpictureColors(const SubpictureStats& stats, const MenuDesign& design,
                           std::vector<Finding>& out);
// Blends between two slot colours.
void checkSubpictureAntialiasing(const SubpictureStats& stats, const MenuDesign& design,
                                 std::vector<Finding>& out);
void checkSubpictureTransparency(const SubpictureStats& stats, std::vector<Finding>& out);

// ---- letterbox view of a 16:9 design (image 3) -----------------------------------------------

// Runs of subpicture pixels that are a single row high: a pixel whose colour is not the
// subpicture's first colour (its background) and differs from the pixels above and below.
struct ThinLineStats {
    std::vector<Rect16> runs;   // inclusive; top == bottom
};
void gatherThinLines(PixelMap* pixels, const DesignFrame& frame, ThinLineStats& stats);
// For a 16:9 design: one finding per button area holding such runs (and one for the runs
// outside every button area), as the letterbox view keeps three rows in four.
void checkLetterboxLines(const ThinLineStats& stats, const MenuDesign& design, std::vector<Finding>& out);

// ---- colour chart (image 10) -----------------------------------------------------------------

// Sample points whose value is not the same over the 3 x 3 pixels around them, or that the
// chart does not cover.
void checkChartSwatches(PixelMap* pixels, std::vector<Finding>& out);
// Contrast samples whose blue is not 17 x a contrast.
void checkChartContrasts(PixelMap* pixels, std::vector<Finding>& out);

// ---- text over the menu frame -----------------------------------------------------------------

// `frame` holds the menu frame as far as the design gives it: the background (image 2) with
// each button's artwork (image 5) where its mask (image 6) shows it. Each text area of a
// present button, and the main one, whose text colour reaches less than kMinimumTextContrast
// against it (analysis/text_contrast.h: the ratio nine in ten of the area's pixels reach).
void checkTextContrast(PixelMap* frame, const MenuDesign& design, std::vector<Finding>& out);

// ---- the layer list --------------------------------------------------------------------------

// infos[i] describes image i + 1 (infos[0] is the merged picture).
void checkLayersAboveChart(const std::vector<ImageInfo>& infos, std::vector<Finding>& out);
void checkHiddenLayers(const std::vector<ImageInfo>& infos, std::vector<Finding>& out);
void checkLayerOpacity(const std::vector<ImageInfo>& infos, std::vector<Finding>& out);
void checkBlendModes(const std::vector<ImageInfo>& infos, std::vector<Finding>& out);

}  // namespace kestrel
