/*
 * Translates between a row of a settings dialog list and the value stored for it, in both
 * directions. From row to value, an index outside the list, such as -1 for no selection, gives
 * nullopt. From value to row, a value the list lacks gives -1, except that alignments of 3 and
 * more share the last row.
 */
#include "ui/dialog/value_tables.h"

#include <array>

namespace kestrel {

namespace {

constexpr std::array<std::uint8_t, 5> kTextSizes = {14, 16, 18, 20, 24};
constexpr std::array<std::uint8_t, 3> kAlignments = {1, 2, 4};

template <typename T, std::size_t N>
std::optional<T> entry(const std::array<T, N>& table, int item)
{
    // The range is checked before the cast, which would turn -1 into a huge index. For the text
    // sizes item 4 gives 24 and item 5 gives nothing.
    if (item < 0 || item >= static_cast<int>(N)) {
        return std::nullopt;
    }
    return table[static_cast<std::size_t>(item)];
}

}  // namespace

std::optional<std::uint8_t> textSizeForItem(int item) { return entry(kTextSizes, item); }

int itemForTextSize(std::uint8_t size)
{
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        if (kTextSizes[i] == size) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<std::uint8_t> alignmentForItem(int item) { return entry(kAlignments, item); }

int itemForAlignment(std::uint8_t alignment)
{
    // Capping at 3 turns the value into a 1-based row: 4 becomes 3 and then row 2, while 0 ends as
    // -1.
    const int v = alignment > 3 ? 3 : alignment;
    return v - 1;
}

std::optional<std::uint8_t> contrastForItem(int item)
{
    if (item < 0 || item > 15) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(item);
}

int itemForContrast(std::uint8_t contrast) { return contrast <= 15 ? contrast : -1; }

PreviewMode previewModeForLayerItem(LayerItem item)
{
    switch (item) {
    case LayerItem::Background: return kModeBackground;
    case LayerItem::Subpicture: return kModeSubpicture;
    case LayerItem::ButtonColor: return kModeColorChart;
    case LayerItem::ButtonArea: return kModeButtonArea;
    case LayerItem::ButtonMask: return kModeButtonMask;
    case LayerItem::ThumbnailArea: return kModeThumbnailArea;
    case LayerItem::ThumbnailMask: return kModeThumbnailMask;
    case LayerItem::ButtonAction: return kModeNavigation;
    case LayerItem::Text: return kModeText;
    }
    return kModeNone;
}

}  // namespace kestrel
