#pragma once
// The menu design record: what analysis found in the design file and what the user may change
// in the settings dialog. Plain data, copied by assignment.

#include <array>
#include <cstdint>

#include "analysis/buttons.h"
#include "imaging/geometry.h"

namespace kestrel {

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

// Bounding rectangles of each button's key colour in one key-colour layer. The scan stores
// the last row and column that carry the colour in bottom and right (inclusive), unlike every
// other Rect16, whose bottom and right lie one past its last row and column (imaging/
// geometry.h); a region of one pixel has top == bottom. A colour never met leaves all four
// fields at -1.
struct ButtonRegionMap {
    std::array<Rect16, kButtonCount> rects{};
    std::array<ButtonLabel, kButtonCount> labels{};

    friend bool operator==(const ButtonRegionMap&, const ButtonRegionMap&) = default;
};

struct NavLinks {
    ButtonId up = 0;
    ButtonId left = 0;
    ButtonId down = 0;
    ButtonId right = 0;

    friend bool operator==(const NavLinks&, const NavLinks&) = default;
};

struct MenuDesign {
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

    // Field by field, every field: a new one takes part without further code.
    friend bool operator==(const MenuDesign&, const MenuDesign&) = default;
};

}  // namespace kestrel
