#pragma once
// Control ids of the settings dialog's template (102), and the items of its layer list. The
// template is built from these and the dialog finds its controls by them: a control is looked
// up by an id from here, never by a number written out again.

#include <array>
#include <string_view>

namespace kestrel {

enum SettingsControlId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdPlaceholder = 1003,       // where the preview goes
    kIdLayerSelector = 1006,
    kIdMainAlign = 1007,
    kIdButtonAlign = 1008,
    kIdMainTextGroup = 1012,
    kIdMainSize = 1013,
    kIdMainSizeLabel = 1014,
    kIdMainAlignLabel = 1015,
    kIdButtonTextGroup = 1016,
    kIdButtonSizeLabel = 1017,
    kIdButtonSize = 1018,
    kIdButtonAlignLabel = 1019,
    kIdMainColorLabel = 1020,
    kIdButtonColorLabel = 1021,
    kIdTextButtonLabel = 1022,
    kIdTextButton = 1023,
    kIdNavButton = 1024,
    kIdNavButtonLabel = 1025,
    kIdNavUp = 1026,
    kIdNavDown = 1027,
    kIdNavLeft = 1028,
    kIdNavRight = 1029,
    kIdColumn1Label = 1031,
    kIdColumn2Label = 1043,
    kIdColumn3Label = 1044,
    kIdColumn4Label = 1045,
    kIdContrastNormalLabel = 1046,
    kIdContrastSelectLabel = 1047,
    kIdContrastActiveLabel = 1048,
    kIdSwatchNormalLabel = 1049,
    kIdSwatchSelectLabel = 1050,
    kIdSwatchActiveLabel = 1051,
    kIdSwatchOriginalLabel = 1052,
    kIdPreviewNote = 1054,
    // The row under OK and Cancel: the edits' history, the design's values, a write without closing.
    kIdUndo = 1055,
    kIdRedo = 1056,
    kIdReset = 1057,
    kIdApply = 1058,
};

// The twelve contrast lists, rows Normal, Select, Active, four colour slots each: list k edits
// the contrast of state k / 4 + 1, slot k % 4.
inline constexpr std::array<int, 12> kContrastIds = {1030, 1032, 1033, 1034, 1035, 1036,
                                                     1037, 1038, 1039, 1040, 1041, 1042};

// The layer list, in list order: an item's index is its position here.
enum class LayerItem : int {
    Background,
    Subpicture,
    ButtonColor,
    ButtonArea,
    ButtonMask,
    ThumbnailArea,
    ThumbnailMask,
    ButtonAction,
    Text,
};
inline constexpr std::array<std::string_view, 9> kLayerItemTexts = {
    "Background",     "Subpicture",     "Button Color",   "Button Area", "Button Mask",
    "Thumbnail Area", "Thumbnail Mask", "Button Acttion", "Text"};

inline constexpr int layerItemIndex(LayerItem item) { return static_cast<int>(item); }

}  // namespace kestrel
