/*
 * Turns the parts of a finding into text and picks the gravest severity of a list; the functions
 * share no state.
 */
#include "check/finding.h"

namespace kestrel {

// The switch has no default, so a compiler that warns about unhandled enumerators points out a new
// kind without an id; the last return serves values outside the list.
const char* kindId(FindingKind kind)
{
    switch (kind) {
    case FindingKind::KeyColorNearMiss: return "key-colour-near-miss";
    case FindingKind::AreaNotRectangle: return "area-not-rectangle";
    case FindingKind::AreaTooThin: return "area-too-thin";
    case FindingKind::AreaWithoutButton: return "area-without-button";
    case FindingKind::KeyLayerSeeThrough: return "key-layer-see-through";
    case FindingKind::MaskEmpty: return "mask-empty";
    case FindingKind::MaskNotBlackWhite: return "mask-not-black-and-white";
    case FindingKind::AreasOverlap: return "areas-overlap";
    case FindingKind::AreasTouch: return "areas-touch";
    case FindingKind::OutsideTitleSafe: return "outside-title-safe";
    case FindingKind::OutsideActionSafe: return "outside-action-safe";
    case FindingKind::InterlaceRows: return "interlace-rows";
    case FindingKind::SubpictureColors: return "subpicture-colours";
    case FindingKind::SubpictureAntialiased: return "subpicture-antialiased";
    case FindingKind::SubpictureTransparent: return "subpicture-transparent";
    case FindingKind::ChartSwatchSmall: return "chart-swatch-small";
    case FindingKind::ChartContrastValue: return "chart-contrast-value";
    case FindingKind::LayersAboveChart: return "layers-above-chart";
    case FindingKind::HiddenLayerUsed: return "hidden-layer-used";
    case FindingKind::LayerOpacity: return "layer-opacity";
    case FindingKind::LayerBlendMode: return "layer-blend-mode";
    case FindingKind::LetterboxThinLine: return "letterbox-thin-line";
    case FindingKind::TextContrastLow: return "text-contrast-low";
    case FindingKind::NoButtonArea: return "no-button-area";
    }
    return "unknown";
}

const char* severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    return "note";
}

std::string buttonName(ButtonId id) { return buttonNames(id).displayName; }

std::string countText(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right so that positions still to come do not shift: 1234567 gets a comma at
    // 4, then at 1, giving 1,234,567. The size is made an int first because two digits give -1,
    // which ends the loop at once.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(std::size_t(at), 1, ',');
    }
    return digits;
}

// Prints the edges as they are, so x 20-119 means 100 columns only when the box passed in is
// inclusive.
std::string boundsText(const Rect16& r)
{
    return "x " + std::to_string(r.left) + "-" + std::to_string(r.right) + ", y " +
           std::to_string(r.top) + "-" + std::to_string(r.bottom);
}

// Relies on the Severity values growing with gravity, Note being the lowest. An empty list also
// gives Note, so the result does not tell it from a list of notes.
Severity worstSeverity(const std::vector<Finding>& findings)
{
    Severity worst = Severity::Note;
    for (const Finding& f : findings) {
        if (f.severity > worst) {
            worst = f.severity;
        }
    }
    return worst;
}

}  // namespace kestrel
