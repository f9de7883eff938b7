// The settings dialog as a screen reader meets it, read through Qt's accessibility interface:
// every list named by what it sets, every swatch a button named by its slot and state with its
// colour in words, kept up to date.

#include <memory>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;
using testing::choose;

QAccessibleInterface* accessible(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(face, nullptr) << widget->objectName().toStdString();
    return face;
}

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* face = accessible(widget);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

class AccessibilityTest : public ::testing::Test {
protected:
    void TearDown() override { CColorControl::setColorChooser({}); }

    QWidget* widget(const char* name) { return child<QWidget>(&dialog, QLatin1String(name)); }

    // Buttons 1 and 3; state colour [state][slot] is (16 state + slot, 100 + slot, 200 - 10 state).
    MenuDesign design = testing::designWithButtons({0, 2, kButtonNext});
    CKestrelDlg dialog{FileSpec{"absent-design.psd"}, &design};
};

TEST_F(AccessibilityTest, ListsAreNamedByWhatTheySet)
{
    const struct {
        const char* list;
        const char* name;
    } cases[] = {
        {"layerSelector", "Layer"},
        {"contrast_0", "Normal contrast, slot 1"},
        {"contrast_3", "Normal contrast, slot 4"},
        {"contrast_5", "Select contrast, slot 2"},
        {"contrast_11", "Active contrast, slot 4"},
        {"navButtonCombo", "Links of button"},
        {"navUpCombo", "Up link"},
        {"navLeftCombo", "Left link"},
        {"navRightCombo", "Right link"},
        {"navDownCombo", "Down link"},
        {"textButtonCombo", "Text of button"},
        {"mainSizeCombo", "Main text size"},
        {"mainAlignCombo", "Main text alignment"},
        {"buttonSizeCombo", "Button text size"},
        {"buttonAlignCombo", "Button text alignment"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameOf(widget(c.list)), QLatin1String(c.name)) << c.list;
    }
    // The value is the list's own: a contrast list says its contrast as its value, not its name.
    choose(child<QComboBox>(&dialog, QStringLiteral("contrast_5")), QStringLiteral("07"));
    EXPECT_EQ(accessible(widget("contrast_5"))->text(QAccessible::Value), QStringLiteral("07"));
}

TEST_F(AccessibilityTest, SwatchesAreButtonsNamedWithTheirColourInWords)
{
    const struct {
        const char* swatch;
        const char* name;
    } cases[] = {
        {"stateSwatch_0", "Original colour, slot 1: red 0, green 100, blue 200"},
        {"stateSwatch_9", "Select colour, slot 2: red 33, green 101, blue 180"},
        {"stateSwatch_14", "Active colour, slot 3: red 50, green 102, blue 170"},
        {"mainColorSwatch", "Main text colour: red 18, green 52, blue 86"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* face = accessible(widget(c.swatch));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button) << c.swatch;
        EXPECT_EQ(face->text(QAccessible::Name), QLatin1String(c.name)) << c.swatch;
    }
}

// The name follows the colour: a pick, the Text layer showing a button's colour, an undo.
TEST_F(AccessibilityTest, SwatchNamesFollowTheirColour)
{
    CColorControl::setColorChooser([](RgbTriple, QWidget*) { return std::optional<RgbTriple>(RgbTriple{0, 160, 255}); });
    choose(child<QComboBox>(&dialog, QStringLiteral("layerSelector")), QStringLiteral("Button Color"));
    QWidget* swatch = widget("stateSwatch_9");
    // Pressed the way a screen reader presses a button.
    QAccessibleInterface* face = accessible(swatch);
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(design.stateColors[2][1], (RgbTriple{0, 160, 255}));
    EXPECT_EQ(nameOf(swatch), QStringLiteral("Select colour, slot 2: red 0, green 160, blue 255"));

    dialog.editHistory()->undo();
    EXPECT_EQ(nameOf(swatch), QStringLiteral("Select colour, slot 2: red 33, green 101, blue 180"));

    design.buttonTextColor[2] = {1, 2, 3};
    choose(child<QComboBox>(&dialog, QStringLiteral("layerSelector")), QStringLiteral("Text"));
    choose(child<QComboBox>(&dialog, QStringLiteral("textButtonCombo")), QStringLiteral("3"));
    EXPECT_EQ(nameOf(widget("buttonColorSwatch")), QStringLiteral("Button text colour: red 1, green 2, blue 3"));
}

// Whatever layer is shown, every control the keyboard reaches has a name of its own, and a list
// is not named by the value it holds.
TEST_F(AccessibilityTest, EveryControlTheKeyboardReachesIsNamed)
{
    dialog.show();
    auto* layers = child<QComboBox>(&dialog, QStringLiteral("layerSelector"));
    for (int item = 0; item < layers->count(); ++item) {
        choose(layers, item);
        SCOPED_TRACE(layers->itemText(item).toStdString());
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) {
                continue;
            }
            QAccessibleInterface* face = accessible(w);
            ASSERT_NE(face, nullptr);
            const QString name = face->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
            if (face->role() == QAccessible::ComboBox && !face->text(QAccessible::Value).isEmpty()) {
                EXPECT_NE(name, face->text(QAccessible::Value)) << w->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace kestrel
