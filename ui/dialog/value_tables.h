#pragma once
// How the settings dialog's lists map to the values they edit.

#include <cstdint>
#include <optional>

namespace kestrel {

// Text size lists: "14", "16", "18", "20", "24".
std::optional<std::uint8_t> textSizeForItem(int item);
// The item showing a text size; -1 (no selection) for a size the list does not offer.
int itemForTextSize(std::uint8_t size);

// Alignment lists: "1(Left)", "2(Right)", "4(Center)".
std::optional<std::uint8_t> alignmentForItem(int item);
// 1, 2 and 4 show their own item; 0 shows none; 3 and above show "4(Center)".
int itemForAlignment(std::uint8_t alignment);

// Contrast lists: "00" .. "15"; the item is the contrast.
std::optional<std::uint8_t> contrastForItem(int item);
int itemForContrast(std::uint8_t contrast);

// The preview mode that a layer list item asks for; 0 for none.
std::uint16_t previewModeForLayerItem(int item);

inline constexpr int kLayerItemButtonColor = 2;
inline constexpr int kLayerItemButtonAction = 7;
inline constexpr int kLayerItemText = 8;

}  // namespace kestrel
