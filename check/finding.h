#pragma once
// What the design check reports: one finding per problem, with a stable kind, a severity, the
// image it was found in and, where one applies, a rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "imaging/geometry.h"

namespace kestrel {

// Stable kinds: the ids (kindId) are what scripts read from the JSON; never renumber them.
enum class FindingKind : std::uint8_t {
    KeyColorNearMiss,        // "key-colour-near-miss": pixels a few levels off a key colour
    AreaNotRectangle,        // "area-not-rectangle": the key colour covers less than its box
    AreaTooThin,             // "area-too-thin": one pixel high or wide, so ignored
    AreaWithoutButton,       // "area-without-button": thumbnail or text area of a missing button
    KeyLayerSeeThrough,      // "key-layer-see-through": transparent parts read the layer beneath
    MaskEmpty,               // "mask-empty": nothing of the artwork shows
    MaskNotBlackWhite,       // "mask-not-black-and-white"
    AreasOverlap,            // "areas-overlap"
    AreasTouch,              // "areas-touch"
    OutsideTitleSafe,        // "outside-title-safe"
    OutsideActionSafe,       // "outside-action-safe"
    InterlaceRows,           // "interlace-rows": area not on whole line pairs
    SubpictureColors,        // "subpicture-colours": colours that are not one of the 4 slots
    SubpictureAntialiased,   // "subpicture-antialiased": blends between two slot colours
    SubpictureTransparent,   // "subpicture-transparent"
    ChartSwatchSmall,        // "chart-swatch-small": less than 3 x 3 around a sample point
    ChartContrastValue,      // "chart-contrast-value": blue not 17 x a contrast
    LayersAboveChart,        // "layers-above-chart"
    HiddenLayerUsed,         // "hidden-layer-used"
    LayerOpacity,            // "layer-opacity": partial opacity or fill
    LayerBlendMode,          // "layer-blend-mode"
    LetterboxThinLine,       // "letterbox-thin-line": a 16:9 subpicture line one row high
    TextContrastLow,         // "text-contrast-low": the text colour hardly stands out there
    NoButtonArea,            // "no-button-area": no numbered button, N or P: nothing to choose
};
inline constexpr int kFindingKindCount = 24;

enum class Severity : std::uint8_t {
    Note,      // worth knowing
    Warning,   // it will probably look or behave wrong
    Error,     // the menu will be wrong
};

struct Finding {
    FindingKind kind = FindingKind::KeyColorNearMiss;
    Severity severity = Severity::Note;
    std::uint32_t image = 0;       // 1-based image number
    ButtonId button = kNoButton;   // the key colour's button, when the finding is about one
    bool hasRect = false;
    // Inclusive bounds: the last column and row that belong to the finding are right and bottom.
    Rect16 rect{-1, -1, -1, -1};
    std::string message;           // one sentence for the designer: what is wrong, what to do
};

// "key-colour-near-miss", ...
const char* kindId(FindingKind kind);
// "error", "warning", "note".
const char* severityName(Severity severity);
// "button 3", "N", "P", "M".
std::string buttonName(ButtonId id);
// 5112 as "5,112".
std::string countText(std::uint64_t n);
// "x 60-299, y 120-163" for inclusive bounds.
std::string boundsText(const Rect16& inclusive);

// The highest severity among the findings; Note for none.
Severity worstSeverity(const std::vector<Finding>& findings);

}  // namespace kestrel
