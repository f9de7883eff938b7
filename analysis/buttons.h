#pragma once
// The buttons of a menu design: their ids, key colours and every name each part of the
// program gives them, in one table.

#include <array>
#include <cstdint>

namespace kestrel {

// 0 .. 33 name the numbered buttons "1" .. "34"; 34 Next, 35 Previous, 36 Main.
using ButtonId = std::uint16_t;

inline constexpr int kButtonCount = 37;
inline constexpr ButtonId kButtonNext = 34;
inline constexpr ButtonId kButtonPrev = 35;
inline constexpr ButtonId kButtonMain = 36;
inline constexpr ButtonId kAllButtons = 98;   // a selection meaning every button
inline constexpr ButtonId kNoButton = 99;     // no button

// One button. Each output keeps its own spelling of a name, which its readers rely on:
// Main is "M" on screen and in reports, "37" in the menu description, "m" on the disc and
// "main" in file names.
struct ButtonNames {
    ButtonId id;
    std::uint32_t keyColor;    // 0x00RRGGBB; 0 (black) for a button without a key colour
    const char* label;         // the record's label, inspect and JSON: "1" .. "34", "N", "P", "M"
    const char* displayName;   // check findings: "button 1" .. "button 34", "N", "P", "M"
    const char* textName;      // the menu description: "1" .. "34", "n", "p", "37"
    const char* discName;      // the disc's titles and links: "1" .. "34", "n", "p", "m"
    const char* fileStem;      // generated files: "btn1" .. "btn34", "next", "prev", "main"
};

// Indexed by ButtonId.
inline constexpr std::array<ButtonNames, kButtonCount> kButtons = {{
    { 0, 0xEFFD00, "1",  "button 1",  "1",  "1",  "btn1"},
    { 1, 0xF96404, "2",  "button 2",  "2",  "2",  "btn2"},
    { 2, 0xDA0012, "3",  "button 3",  "3",  "3",  "btn3"},
    { 3, 0xF30089, "4",  "button 4",  "4",  "4",  "btn4"},
    { 4, 0x5500A9, "5",  "button 5",  "5",  "5",  "btn5"},
    { 5, 0x006900, "6",  "button 6",  "6",  "6",  "btn6"},
    { 6, 0x542D02, "7",  "button 7",  "7",  "7",  "btn7"},
    { 7, 0xFACE97, "8",  "button 8",  "8",  "8",  "btn8"},
    { 8, 0xC89B64, "9",  "button 9",  "9",  "9",  "btn9"},
    { 9, 0x21FF92, "10", "button 10", "10", "10", "btn10"},
    {10,        0, "11", "button 11", "11", "11", "btn11"},
    {11,        0, "12", "button 12", "12", "12", "btn12"},
    {12,        0, "13", "button 13", "13", "13", "btn13"},
    {13,        0, "14", "button 14", "14", "14", "btn14"},
    {14,        0, "15", "button 15", "15", "15", "btn15"},
    {15,        0, "16", "button 16", "16", "16", "btn16"},
    {16,        0, "17", "button 17", "17", "17", "btn17"},
    {17,        0, "18", "button 18", "18", "18", "btn18"},
    {18,        0, "19", "button 19", "19", "19", "btn19"},
    {19,        0, "20", "button 20", "20", "20", "btn20"},
    {20,        0, "21", "button 21", "21", "21", "btn21"},
    {21,        0, "22", "button 22", "22", "22", "btn22"},
    {22,        0, "23", "button 23", "23", "23", "btn23"},
    {23,        0, "24", "button 24", "24", "24", "btn24"},
    {24,        0, "25", "button 25", "25", "25", "btn25"},
    {25,        0, "26", "button 26", "26", "26", "btn26"},
    {26,        0, "27", "button 27", "27", "27", "btn27"},
    {27,        0, "28", "button 28", "28", "28", "btn28"},
    {28,        0, "29", "button 29", "29", "29", "btn29"},
    {29,        0, "30", "button 30", "30", "30", "btn30"},
    {30,        0, "31", "button 31", "31", "31", "btn31"},
    {31,        0, "32", "button 32", "32", "32", "btn32"},
    {32,        0, "33", "button 33", "33", "33", "btn33"},
    {33,        0, "34", "button 34", "34", "34", "btn34"},
    {34, 0x00C400, "N",  "N",         "n",  "n",  "next"},
    {35, 0x3891FF, "P",  "P",         "p",  "p",  "prev"},
    {36, 0x7F7F7F, "M",  "M",         "37", "m",  "main"},
}};

// Every row stands at its own id.
static_assert([] {
    for (int i = 0; i < kButtonCount; ++i) {
        if (kButtons[std::size_t(i)].id != i) {
            return false;
        }
    }
    return true;
}());

// The row of the ids beyond the table (kAllButtons, kNoButton): no key colour, empty names.
inline constexpr ButtonNames kNoButtonNames{kNoButton, 0, "", "", "", "", ""};

// The row of `id`.
inline constexpr const ButtonNames& buttonNames(ButtonId id)
{
    return id < kButtonCount ? kButtons[id] : kNoButtonNames;
}

// Key colours (0x00RRGGBB) by ButtonId, from the table. Entries of 0x000000 never match:
// black and white pixels are never looked up.
inline constexpr std::array<std::uint32_t, kButtonCount> kKeyColorTable = [] {
    std::array<std::uint32_t, kButtonCount> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = kButtons[i].keyColor;
    }
    return colors;
}();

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

// The label of a button: "1" .. "34", "N", "P", "M"; "" for any other id.
ButtonLabel buttonLabel(ButtonId id);

}  // namespace kestrel
