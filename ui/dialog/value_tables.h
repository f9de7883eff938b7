#pragma once
// How the settings dialog's lists map to the values they edit.

#include <cstdint>
#include <optional>

#include "resources/dialog_ids.h"
#include "ui/preview/preview_renderer.h"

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

// The preview mode that a layer list item shows.
PreviewMode previewModeForLayerItem(LayerItem item);

}  // namespace kestrel
