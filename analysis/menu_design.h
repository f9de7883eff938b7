#pragma once
// The menu design record: what analysis found in the design file and what the user may change
// in the settings dialog. Plain data, copied by assignment.

#include <array>
#include <cstdint>

#include "analysis/design_frame.h"
#include "imaging/geometry.h"

namespace kestrel {

// 0 .. 33 name the numbered buttons "1" .. "34"; 34 Next, 35 Previous, 36 Main.
using ButtonId = std::uint16_t;

inline constexpr int kButtonCount = 37;
inline constexpr ButtonId kButtonNext = 34;
inline constexpr ButtonId kButtonPrev = 35;
inline constexpr ButtonId kButtonMain = 36;
inline constexpr ButtonId kAllButtons = 98;   // a selection meaning every button
inline constexpr ButtonId kNoButton = 99;     // no button

struct RgbTriple {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RgbTriple&, const RgbTriple&) = default;
};

inline constexpr std::uint32_t rgbValue(const RgbTriple& c)
{
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | std::uint32_t{c.blue};
}
inline constexpr RgbTriple rgbTriple(std::uint32_t rgb)
{
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
}

// Key colours (0x00RRGGBB) by ButtonId. Entries of 0x000000 never match: black and white
// pixels are never looked up.
inline constexpr std::array<std::uint32_t, kButtonCount> kKeyColorTable = {
    0xEFFD00, 0xF96404, 0xDA0012, 0xF30089, 0x5500A9, 0x006900, 0x542D02, 0xFACE97, 0xC89B64,
    0x21FF92,                                                       // "1" .. "10"
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // "11" .. "34"
    0x00C400, 0x3891FF, 0x7F7F7F,                                   // N, P, M
};

// The button whose key colour `color` (0x00RRGGBB) is; kNoButton for black, white and every
// other colour.
inline ButtonId buttonOfKeyColor(std::uint32_t color)
{
    if (color == 0x000000 || color == 0xFFFFFF) {
        return kNoButton;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (kKeyColorTable[id] == color) {
            return id;
        }
    }
    return kNoButton;
}

using ButtonLabel = std::array<char, 4>;   // NUL-terminated: "1" .. "34", "N", "P", "M"

// Bounding rectangles of each button's key colour in one key-colour layer. The scan stores
// the last row and column that carry the colour in bottom and right (inclusive), unlike every
// other Rect16, whose bottom and right lie one past its last row and column (imaging/
// geometry.h); a region of one pixel has top == bottom. A colour never met leaves all four
// fields at -1.
struct ButtonRegionMap {
    std::array<Rect16, kButtonCount> rects{};
    std::array<ButtonLabel, kButtonCount> labels{};
};

struct NavLinks {
    ButtonId up = 0;
    ButtonId left = 0;
    ButtonId down = 0;
    ButtonId right = 0;

    friend bool operator==(const NavLinks&, const NavLinks&) = default;
};

struct MenuDesign {
    // The size, standard, frame rate and display aspect of the design and of every picture made
    // from it; a plain field, so that a caller may set the aspect the document did not say.
    DesignFrame frame;
    std::uint16_t subpictureColorCount = 0;                         // 1 .. 4
    std::array<RgbTriple, 4> subpictureColors{};
    std::array<std::array<RgbTriple, 4>, 4> stateColors{};          // [state][slot]: Original, Normal, Select, Active
    std::array<std::array<std::uint8_t, 4>, 3> stateContrast{};     // [state - 1][slot], 0 .. 15
    ButtonRegionMap buttonRegions;
    ButtonRegionMap thumbnailRegions;
    ButtonRegionMap actionRegions;      // the text areas (image 9), where each button's text goes
    std::array<NavLinks, kButtonCount> navLinks{};
    std::array<ButtonId, kButtonCount> autoAction{};
    std::array<std::uint8_t, kButtonCount> buttonFontSize{};        // 14, 16, 18, 20, 24
    std::array<RgbTriple, kButtonCount> buttonTextColor{};
    std::array<std::uint8_t, kButtonCount> buttonTextAlign{};       // 1 left, 2 right, 4 centre
    std::uint8_t mainFontSize = 14;
    RgbTriple mainTextColor;
    std::uint8_t mainTextAlign = 1;
};

// The label of a button: "1" .. "34", "N", "P", "M"; "" for any other id.
ButtonLabel buttonLabel(ButtonId id);

}  // namespace kestrel
