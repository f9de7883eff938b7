#pragma once
// The values the settings dialog edits, taken together: what undo, redo and reset bring back,
// and what tells whether the dialog holds edits that were not written.

#include <array>
#include <cstdint>

#include "analysis/menu_design.h"

namespace kestrel {

struct SettingsEdits {
    std::array<std::array<RgbTriple, 4>, 4> stateColors{};
    // The record's contrasts, and what the contrast lists show (-1: no item): a list reaches the
    // record only at OK or Apply, and a list without an item keeps the record's value.
    std::array<std::array<std::uint8_t, 4>, 3> stateContrast{};
    std::array<int, 12> contrastItems{};
    std::array<NavLinks, kButtonCount> navLinks{};
    std::array<std::uint8_t, kButtonCount> buttonFontSize{};
    std::array<RgbTriple, kButtonCount> buttonTextColor{};
    std::array<std::uint8_t, kButtonCount> buttonTextAlign{};
    std::uint8_t mainFontSize = 0;
    RgbTriple mainTextColor;
    std::uint8_t mainTextAlign = 0;

    friend bool operator==(const SettingsEdits&, const SettingsEdits&) = default;
};

// The edited fields of `design`; contrastItems are left as they are (the lists hold them).
void takeEdits(const MenuDesign& design, SettingsEdits& edits);
// Puts the edited fields into `design`, every other field as it was.
void putEdits(const SettingsEdits& edits, MenuDesign& design);

}  // namespace kestrel
