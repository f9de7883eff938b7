// The settings dialog from the keyboard: every swatch in the Tab order where it stands, Space
// or Enter opening the colour picker, names a screen reader announces, and the mnemonics of
// the dialog's own switches.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTest>

#include <map>
#include <set>

#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;
using testing::choose;

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void TearDown() override { CColorControl::setColorChooser({}); }

    // The widgets Tab reaches from the layer list, in order, once round.
    std::vector<QWidget*> tabRound()
    {
        QWidget* start = child<QWidget>(&dialog, QStringLiteral("layerSelector"));
        start->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> order;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == start || now == nullptr) {
                break;
            }
            order.push_back(now);
        }
        return order;
    }

    MenuDesign design = testing::designWithButtons({0, 2, kButtonNext});
    CKestrelDlg dialog{FileSpec{"absent-design.psd"}, &design};
};

TEST_F(KeyboardTest, TabReachesEverySwatchWhereItStands)
{
    choose(child<QComboBox>(&dialog, QStringLiteral("layerSelector")), QStringLiteral("Button Color"));
    std::vector<QWidget*> order = tabRound();
    std::vector<QString> names;
    for (QWidget* w : order) {
        names.push_back(w->objectName());
    }
    // The colour grid row by row, then the contrast lists.
    std::vector<QString> swatches;
    for (const QString& name : names) {
        if (name.startsWith(QStringLiteral("stateSwatch_")) || name.startsWith(QStringLiteral("contrast_0"))) {
            swatches.push_back(name);
        }
    }
    std::vector<QString> expected;
    for (int k = 0; k < 16; ++k) {
        expected.push_back(QStringLiteral("stateSwatch_%1").arg(k));
    }
    expected.push_back(QStringLiteral("contrast_0"));
    EXPECT_EQ(swatches, expected);
    // (The television switch is off here: the design file is absent.)
    for (const char* name : {"okButton", "cancelButton", "safeAreasSwitch"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), QLatin1String(name)), names.end()) << name;
    }

    choose(child<QComboBox>(&dialog, QStringLiteral("layerSelector")), QStringLiteral("Text"));
    order = tabRound();
    const auto at = [&](const char* name) {
        return std::find_if(order.begin(), order.end(),
                            [&](QWidget* w) { return w->objectName() == QLatin1String(name); }) -
               order.begin();
    };
    const auto reached = std::ptrdiff_t(order.size());
    ASSERT_LT(at("mainColorSwatch"), reached);
    ASSERT_LT(at("buttonColorSwatch"), reached);
    EXPECT_LT(at("mainSizeCombo"), at("mainColorSwatch"));
    EXPECT_LT(at("mainColorSwatch"), at("mainAlignCombo"));
    EXPECT_LT(at("buttonSizeCombo"), at("buttonColorSwatch"));
    EXPECT_LT(at("buttonColorSwatch"), at("buttonAlignCombo"));
}

// Space and Enter open the picker of the swatch with the focus; Enter there is not OK.
TEST_F(KeyboardTest, SpaceOrEnterOpensThePicker)
{
    choose(child<QComboBox>(&dialog, QStringLiteral("layerSelector")), QStringLiteral("Button Color"));
    int asked = 0;
    CColorControl::setColorChooser([&](RgbTriple, QWidget*) {
        ++asked;
        return std::optional<RgbTriple>(RgbTriple{0x12, 0x34, 0x56});
    });
    auto* swatch = child<CColorControl>(&dialog, QStringLiteral("stateSwatch_9"));
    swatch->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(swatch->hasFocus());
    QTest::keyClick(swatch, Qt::Key_Space);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(design.stateColors[2][1].red, 0x12) << "Select, slot 2";
    QTest::keyClick(swatch, Qt::Key_Return);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0) << "the dialog did not take Enter as OK";
    // The focus shows: the swatch paints differently with it.
    const QImage focused = swatch->grab().toImage();
    child<QWidget>(&dialog, QStringLiteral("layerSelector"))->setFocus();
    EXPECT_NE(swatch->grab().toImage(), focused);
}

TEST_F(KeyboardTest, SwatchesHaveNamesAScreenReaderAnnounces)
{
    const struct {
        const char* swatch;
        const char* name;
    } cases[] = {{"stateSwatch_0", "Original colour, slot 1: red 0, green 100, blue 200"},
                 {"stateSwatch_5", "Normal colour, slot 2: red 17, green 101, blue 190"},
                 {"stateSwatch_9", "Select colour, slot 2: red 33, green 101, blue 180"},
                 {"stateSwatch_15", "Active colour, slot 4: red 51, green 103, blue 170"},
                 {"mainColorSwatch", "Main text colour: red 18, green 52, blue 86"},
                 {"buttonColorSwatch", "Button text colour: red 255, green 0, blue 0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(child<QWidget>(&dialog, QLatin1String(c.swatch))->accessibleName(), QLatin1String(c.name));
    }
}

TEST_F(KeyboardTest, SwitchesAnswerTheirMnemonics)
{
    auto* television = child<QCheckBox>(&dialog, QStringLiteral("televisionSwitch"));
    auto* safe = child<QCheckBox>(&dialog, QStringLiteral("safeAreasSwitch"));
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    // A mnemonic clicks the way a press and release would, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return safe->isChecked(); }, 2000));
    EXPECT_TRUE(dialog.view()->safeAreas());
    // The design file is absent here: the view cannot be drawn and its switch says why.
    EXPECT_FALSE(television->isEnabled());
    EXPECT_FALSE(television->toolTip().isEmpty());
}

// Each Alt key answers one control: the switches under the preview, the push buttons, group
// boxes and labels, and the dialog's own actions (About).
TEST_F(KeyboardTest, MnemonicsDoNotClash)
{
    std::map<QKeySequence, QString> taken;
    const auto take = [&](const QKeySequence& key, const QString& who) {
        if (key.isEmpty()) {
            return;
        }
        const auto [at, fresh] = taken.emplace(key, who);
        EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << who.toStdString() << " and "
                           << at->second.toStdString();
    };
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        take(QKeySequence::mnemonic(button->text()), button->objectName());
    }
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        take(QKeySequence::mnemonic(box->title()), box->objectName());
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        take(QKeySequence::mnemonic(label->text()), label->objectName());
    }
    for (QAction* action : dialog.actions()) {
        take(action->shortcut(), action->objectName());
    }
    for (const char* name : {"televisionSwitch", "safeAreasSwitch", "letterboxSwitch", "sampleTextsSwitch"}) {
        EXPECT_FALSE(QKeySequence::mnemonic(child<QCheckBox>(&dialog, QLatin1String(name))->text()).isEmpty())
            << name << " has a mnemonic";
    }
}

}  // namespace
}  // namespace kestrel
