/*
 * Copies the same nine fields between the design and a snapshot, one function for each direction;
 * a field added to only one of them would be lost on undo.
 */
#include "ui/dialog/settings_edits.h"

namespace kestrel {

void takeEdits(const MenuDesign& design, SettingsEdits& edits)
{
    // contrastItems is compared by operator== too, so the caller fills it before comparing a
    // snapshot.
    edits.stateColors = design.stateColors;
    edits.stateContrast = design.stateContrast;
    edits.navLinks = design.navLinks;
    edits.buttonFontSize = design.buttonFontSize;
    edits.buttonTextColor = design.buttonTextColor;
    edits.buttonTextAlign = design.buttonTextAlign;
    edits.mainFontSize = design.mainFontSize;
    edits.mainTextColor = design.mainTextColor;
    edits.mainTextAlign = design.mainTextAlign;
}

void putEdits(const SettingsEdits& edits, MenuDesign& design)
{
    design.stateColors = edits.stateColors;
    design.stateContrast = edits.stateContrast;
    design.navLinks = edits.navLinks;
    design.buttonFontSize = edits.buttonFontSize;
    design.buttonTextColor = edits.buttonTextColor;
    design.buttonTextAlign = edits.buttonTextAlign;
    design.mainFontSize = edits.mainFontSize;
    design.mainTextColor = edits.mainTextColor;
    design.mainTextAlign = edits.mainTextAlign;
}

}  // namespace kestrel
