#pragma once
// The program's resources: dialog templates 100 (About box) and 102 (settings dialog) as data,
// the string table and the application icon.
//
// Template positions and sizes are dialog units; the dialogs convert them with their font's
// base units. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr int kAboutDialogTemplate = 100;
inline constexpr int kAboutMenuString = 101;     // the About item of the window menu
inline constexpr int kSettingsDialogTemplate = 102;
inline constexpr int kApplicationIcon = 128;
inline constexpr int kAboutCommand = 16;         // command id of the About item
inline constexpr int kNoControlId = -1;

enum class ControlKind {
    DefaultButton,
    Button,
    ComboBox,     // a drop-down list: items are chosen, never typed
    GroupBox,
    Label,
    Icon,         // shows the application icon at its natural size
};

enum class TextAlign { Left, Right, Center };

// The control groups that the settings dialog shows and hides as a whole.
enum class ControlGroup { None, Text, Navigation, ColorGrid };

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::Label;
    std::string_view name;            // the widget's object name
    std::string_view text;            // caption or label text; empty for combo boxes
    std::vector<std::string> items;   // combo box items, in list order
    DialogRect rect;                  // combo boxes: the height with the list dropped down
    bool visible = false;
    TextAlign align = TextAlign::Left;
    ControlGroup group = ControlGroup::None;
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    // Font face and point size; an empty face means the platform's default dialog font, and a
    // size of 0 its default size.
    std::string_view fontFace;
    int pointSize = 0;
    DialogRect rect;
    std::vector<ControlTemplate> controls;   // template order, which is also the tab order

    // The control with the id, or null.
    const ControlTemplate* control(int controlId) const;
};

// The template with the id (100 or 102), or null.
const DialogTemplate* findDialogTemplate(int templateId);

// A string of the string table; empty when there is none with that id.
std::string_view loadResourceString(int stringId);

// Qt resource paths of the application icon at the given pixel size (32, 48, 128 or 256).
std::string applicationIconPath(int pixelSize);
std::vector<int> applicationIconSizes();

}  // namespace kestrel
