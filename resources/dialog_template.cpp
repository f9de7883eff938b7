/*
 * Holds the settings dialog and the About box as plain data, together with the About menu's string
 * and the icon paths. Small builders fill in one control each, and two functions push those
 * controls into a template in tab order. findDialogTemplate builds both templates on its first
 * call and hands out pointers to them, and DialogTemplate::control then finds a control by its id.
 * Most settings controls start hidden and carry a group, because groups share the same part of the
 * dialog and are shown in turn.
 */
#include "resources/dialog_template.h"

#include "resources/dialog_ids.h"

#include <cstdio>

namespace kestrel {

namespace {

// Serves both the main text and the button text size lists, so a change here reaches both.
std::vector<std::string> sizeItems() { return {"14", "16", "18", "20", "24"}; }
// The leading digit is the align code that drawAreaText in screen/page_screen.cpp tests, not the
// list index: the third item has index 2 but code 4.
std::vector<std::string> alignItems() { return {"1(Left)", "2(Right)", "4(Center)"}; }

// "00" .. "15": item k is the contrast k.
std::vector<std::string> contrastItems()
{
    std::vector<std::string> items;
    for (int k = 0; k < 16; ++k) {
        // Room for two digits and the terminating zero, which is enough while k stays at 15 or
        // below.
        char text[4];
        std::snprintf(text, sizeof text, "%02d", k);
        items.emplace_back(text);
    }
    return items;
}

// Defaults give a hidden, left-aligned control in no group. The name and text are kept as views,
// so callers must pass storage that outlives the template; the callers here pass string literals.
ControlTemplate control(int id, ControlKind kind, std::string_view name, std::string_view text,
                        DialogRect rect, bool visible = false, TextAlign align = TextAlign::Left,
                        ControlGroup group = ControlGroup::None)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.name = name;
    c.text = text;
    c.rect = rect;
    c.visible = visible;
    c.align = align;
    c.group = group;
    return c;
}

// The caption stays empty, and the items are owned by the control, unlike its name.
ControlTemplate combo(int id, std::string_view name, std::vector<std::string> items, DialogRect rect,
                      ControlGroup group, bool visible = false)
{
    ControlTemplate c = control(id, ControlKind::ComboBox, name, {}, rect, visible,
                                TextAlign::Left, group);
    c.items = std::move(items);
    return c;
}

// A label made here always starts hidden; the About box, whose labels show at once, calls
// control() directly instead.
ControlTemplate label(int id, std::string_view name, std::string_view text, DialogRect rect,
                      TextAlign align, ControlGroup group)
{
    return control(id, ControlKind::Label, name, text, rect, false, align, group);
}

// The order of the push_back calls is the tab order, so moving a line changes how the keyboard
// walks through the dialog even though the positions stay the same.
DialogTemplate settingsDialog()
{
    using enum ControlKind;
    constexpr auto kText = ControlGroup::Text;
    constexpr auto kNav = ControlGroup::Navigation;
    constexpr auto kGrid = ControlGroup::ColorGrid;
    constexpr auto kRight = TextAlign::Right;
    constexpr auto kCentre = TextAlign::Center;
    constexpr auto kLeft = TextAlign::Left;

    DialogTemplate t;
    t.id = kSettingsDialogTemplate;
    t.caption = "Kestrel";
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 10;
    t.rect = {0, 0, 502, 265};

    auto& c = t.controls;
    c.push_back(control(kIdOk, DefaultButton, "okButton", "OK", {390, 230, 50, 14}, true));
    c.push_back(control(kIdCancel, Button, "cancelButton", "Cancel", {445, 230, 50, 14}, true));
    // The items come straight from kLayerItemTexts, so a list index equals the LayerItem value.
    // This is the one combo box that is visible from the start.
    c.push_back(combo(kIdLayerSelector, "layerSelector",
                      {kLayerItemTexts.begin(), kLayerItemTexts.end()},
                      {376, 7, 119, 208}, ControlGroup::None, true));
    c.push_back(control(kIdMainTextGroup, GroupBox, "mainTextGroup", "Main Text", {378, 30, 114, 78}, false,
                        kLeft, kText));
    c.push_back(label(kIdMainSizeLabel, "mainSizeLabel", "size:", {384, 45, 42, 8}, kRight, kText));
    c.push_back(combo(kIdMainSize, "mainSizeCombo", sizeItems(), {432, 42, 54, 54}, kText));
    c.push_back(label(kIdMainAlignLabel, "mainAlignLabel", "align:", {384, 87, 42, 8}, kRight, kText));
    c.push_back(combo(kIdMainAlign, "mainAlignCombo", alignItems(), {432, 84, 54, 54}, kText));
    c.push_back(control(kIdButtonTextGroup, GroupBox, "buttonTextGroup", "Button Text", {378, 114, 114, 108},
                        false, kLeft, kText));
    c.push_back(label(kIdButtonSizeLabel, "buttonSizeLabel", "size:", {384, 159, 42, 8}, kRight, kText));
    c.push_back(combo(kIdButtonSize, "buttonSizeCombo", sizeItems(), {432, 156, 54, 54}, kText));
    c.push_back(label(kIdButtonAlignLabel, "buttonAlignLabel", "align:", {384, 201, 42, 8}, kRight, kText));
    c.push_back(combo(kIdButtonAlign, "buttonAlignCombo", alignItems(), {432, 198, 54, 54}, kText));
    c.push_back(label(kIdMainColorLabel, "mainColorLabel", "color:", {384, 66, 42, 8}, kRight, kText));
    c.push_back(label(kIdButtonColorLabel, "buttonColorLabel", "color:", {384, 180, 42, 8}, kRight, kText));
    // The list is left empty here; the template knows no button numbers.
    c.push_back(combo(kIdTextButton, "textButtonCombo", {}, {432, 132, 54, 114}, kText));
    c.push_back(label(kIdTextButtonLabel, "textButtonLabel", "button#:", {384, 136, 42, 8}, kRight, kText));
    // Sits at the same position as the main text size list, (432, 42), so the Text and Navigation
    // groups must not be visible together.
    c.push_back(combo(kIdNavButton, "navButtonCombo", {}, {432, 42, 54, 114}, kNav));
    c.push_back(label(kIdNavButtonLabel, "navButtonLabel", "button#:", {384, 46, 42, 8}, kRight, kNav));
    // The four direction lists form a cross: Up and Down share x 420, Left and Right share y 90.
    c.push_back(combo(kIdNavUp, "navUpCombo", {}, {420, 72, 36, 114}, kNav));
    c.push_back(combo(kIdNavDown, "navDownCombo", {}, {420, 108, 36, 114}, kNav));
    c.push_back(combo(kIdNavLeft, "navLeftCombo", {}, {396, 90, 36, 114}, kNav));
    c.push_back(combo(kIdNavRight, "navRightCombo", {}, {450, 90, 36, 114}, kNav));

    // The twelve contrast combos: rows Normal, Select, Active; columns are the colour slots.
    static constexpr int kColumnX[4] = {385, 414, 445, 474};
    // Each row lies ten units below its label: the Normal label is at y 147 and its lists at 157.
    static constexpr int kRowY[3] = {157, 182, 207};
    static constexpr std::string_view kContrastNames[12] = {
        "contrast_0", "contrast_1", "contrast_2", "contrast_3",  "contrast_4",  "contrast_5",
        "contrast_6", "contrast_7", "contrast_8", "contrast_9", "contrast_10", "contrast_11"};
    // For i = 6 this gives id 1037 and "contrast_6" in column 2, row 1, at (445, 182): Select,
    // third colour slot. The id must come from kContrastIds, because 1031 belongs to a label and
    // the ids do not simply count up from 1030.
    for (int i = 0; i < 12; ++i) {
        c.push_back(combo(kContrastIds[i], kContrastNames[i], contrastItems(),
                          {kColumnX[i % 4], kRowY[i / 4], 24, 138}, kGrid));
    }

    c.push_back(label(kIdContrastNormalLabel, "contrastNormalLabel", "Normal", {378, 147, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdContrastSelectLabel, "contrastSelectLabel", "Select", {378, 172, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdContrastActiveLabel, "contrastActiveLabel", "Active", {378, 197, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdColumn1Label, "column1Label", "1", {378, 30, 30, 8}, kCentre, kGrid));
    c.push_back(label(kIdColumn2Label, "column2Label", "2", {409, 30, 30, 8}, kCentre, kGrid));
    c.push_back(label(kIdColumn3Label, "column3Label", "3", {438, 30, 30, 8}, kCentre, kGrid));
    c.push_back(label(kIdColumn4Label, "column4Label", "4", {469, 30, 30, 8}, kCentre, kGrid));
    // The swatch rows are 24 units apart. Original is added last but stands at the top, at y 39,
    // above Normal at 63.
    c.push_back(label(kIdSwatchNormalLabel, "swatchNormalLabel", "Normal", {378, 63, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdSwatchSelectLabel, "swatchSelectLabel", "Select", {378, 87, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdSwatchActiveLabel, "swatchActiveLabel", "Active", {378, 111, 72, 8}, kLeft, kGrid));
    c.push_back(label(kIdSwatchOriginalLabel, "swatchOriginalLabel", "Original", {378, 39, 72, 8}, kLeft, kGrid));
    // A hidden label without text, of use for its rectangle: it ends at x 367, left of the column
    // of controls that starts at 376.
    c.push_back(label(kIdPlaceholder, "previewPlaceholder", "", {7, 7, 360, 240}, kLeft,
                      ControlGroup::None));
    // Hidden but in no group, so switching a group on or off does not reach it.
    c.push_back(label(kIdPreviewNote, "previewNote", "This is for preview only.", {379, 37, 114, 8}, kLeft,
                      ControlGroup::None));
    // A row under OK and Cancel, across the column of controls, inside the template's bottom
    // margin; last in the template, so last in the tab order.
    c.push_back(control(kIdUndo, Button, "undoButton", "&Undo", {376, 248, 26, 14}, true));
    // The mnemonics in this row must differ: Undo has U and Redo has R, so Reset uses s and Apply
    // uses p. The last button ends at x 495, level with the right edge of the layer list.
    c.push_back(control(kIdRedo, Button, "redoButton", "&Redo", {407, 248, 26, 14}, true));
    c.push_back(control(kIdReset, Button, "resetButton", "Re&set", {438, 248, 26, 14}, true));
    c.push_back(control(kIdApply, Button, "applyButton", "A&pply", {469, 248, 26, 14}, true));
    return t;
}

// No font is set, so the box uses the platform's default dialog font and size. Its controls are
// visible from the start, as nothing here is grouped.
DialogTemplate aboutBox()
{
    DialogTemplate t;
    t.id = kAboutDialogTemplate;
    // The template's own caption bytes were stored in the wrong code page; this is the text.
    t.caption = "Kestrel \u306E\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D\u60C5\u5831";
    t.rect = {0, 0, 235, 55};
    auto& c = t.controls;
    c.push_back(control(kNoControlId, ControlKind::Icon, "aboutIcon", {}, {11, 17, 20, 20}, true));
    c.push_back(control(kNoControlId, ControlKind::Label, "aboutVersion", "Kestrel Version 1.0",
                        {40, 10, 119, 8}, true));
    c.push_back(control(kNoControlId, ControlKind::Label, "aboutPurpose",
                        "DVD still-menu authoring", {40, 25, 119, 8}, true));
    // The id 1 equals kIdOk, so the same lookup finds the OK button in both templates.
    c.push_back(control(1, ControlKind::DefaultButton, "okButton", "OK", {178, 7, 50, 14}, true));
    return t;
}

}  // namespace

// A linear search that returns the first match. The pointer leads into the controls vector, so it
// is valid only while the template lives and its vector is not changed.
const ControlTemplate* DialogTemplate::control(int controlId) const
{
    for (const ControlTemplate& c : controls) {
        // Three About controls share kNoControlId; without the second test, a lookup of -1 would
        // return the icon as if it had been asked for.
        if (c.id == controlId && controlId != kNoControlId) {
            return &c;
        }
    }
    return nullptr;
}

// Both templates are built on the first call, whichever id is asked for, and stay until the
// program ends. Callers can therefore keep the pointer, and repeated calls with one id give the
// same address.
const DialogTemplate* findDialogTemplate(int templateId)
{
    static const DialogTemplate kSettings = settingsDialog();
    static const DialogTemplate kAbout = aboutBox();
    switch (templateId) {
    case kSettingsDialogTemplate: return &kSettings;
    case kAboutDialogTemplate: return &kAbout;
    default: return nullptr;
    }
}

// The view points at a string literal, so it never dangles. An unknown id gives an empty view
// rather than an error.
std::string_view loadResourceString(int stringId)
{
    if (stringId == kAboutMenuString) {
        // "Kestrel" + the words for "version information", with the A mnemonic.
        return "Kestrel \u306E\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D\u60C5\u5831(&A)...";
    }
    return {};
}

// The same four sizes that resources/tools/draw_icon.cpp writes; a size added here needs its PNG
// as well.
std::vector<int> applicationIconSizes() { return {32, 48, 128, 256}; }

std::string applicationIconPath(int pixelSize)
{
    // The name is only put together, not looked up: a size of 64 would give a path ending in
    // kestrel-64.png whether or not there is such an icon.
    return ":/kestrel/icons/kestrel-" + std::to_string(pixelSize) + ".png";
}

}  // namespace kestrel
