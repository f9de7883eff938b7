// The settings dialog: its first state, the layer list, and every edit reaching the design.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "resources/dialog_template.h"
#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;
using testing::choose;
using testing::designWithButtons;
using testing::itemsOf;

// Ids count from 0 while the labels the lists show count from 1, so id 2 is the button labelled
// "3". The fixture's design leaves out id 1, which makes a mix-up of list position and id show:
// button 3 is the second list item.
constexpr ButtonId kButton1 = 0;
constexpr ButtonId kButton3 = 2;

// Compared with the layer list letter for letter and in this order. The order matters beyond that
// comparison, because several tests choose a layer by its position: 2 is "Button Color", 7 is
// "Button Acttion" and 8 is "Text".
const QStringList kLayerItems = {"Background",     "Subpicture",     "Button Color",
                                 "Button Area",    "Button Mask",    "Thumbnail Area",
                                 "Thumbnail Mask", "Button Acttion", "Text"};

// A swatch picker that answers with a fixed colour and counts its calls.
struct ScriptedPicker {
    // An empty optional as `answer` stands for a picker that gives back no colour.
    explicit ScriptedPicker(std::optional<RgbTriple> answer)
    {
        // The chooser is set on the class, not on one swatch, so whichever swatch is clicked while
        // this object lives gets the scripted answer. The lambda keeps `this`, so the picker has
        // to stay in place and outlive the clicks.
        CColorControl::setColorChooser([this, answer](RgbTriple initial, QWidget*) {
            ++calls;
            offered = initial;
            return answer;
        });
    }
    // Takes the lambda out again; otherwise the class would keep a chooser that points to a
    // destroyed picker, and a swatch clicked in a later test would call it.
    ~ScriptedPicker() { CColorControl::setColorChooser({}); }
    int calls = 0;
    // The colour passed in by the latest call, which is the one the swatch offered as the starting
    // point.
    RgbTriple offered;
};

void click(QWidget* widget)
{
    // A fatal assertion in a helper returns from the helper alone. With a missing widget the test
    // is marked as failed, but its remaining lines still run.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Renders the view widget afresh, so two pictures taken around an edit differ only if the edit
// changed what is drawn.
QImage previewPicture(CKestrelDlg& dialog) { return dialog.view()->grab().toImage(); }

// Buttons 1, 3, N and M: the lists leave out M, the text list also N.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    // Builds the dialog again from the present contents of `design`. A test that needs other
    // starting values changes `design` and then calls this, since SetUp has already opened a
    // dialog with the old ones. Widget pointers fetched earlier are dangling afterwards.
    void open()
    {
        // The old dialog goes first; with the assignment alone, the new one would be constructed
        // while the old one still existed, both working on the same design.
        dialog.reset();
        dialog = std::make_unique<CKestrelDlg>(FileSpec{"absent-design.psd"}, &design);
        // Qt reports a child as visible only when its window is shown too, so the visibility
        // checks below would all see false without this.
        dialog->show();
    }

    QComboBox* combo(const char* name) { return child<QComboBox>(dialog.get(), name); }
    CColorControl* swatch(const QString& name) { return child<CColorControl>(dialog.get(), name); }
    PreviewRenderer& renderer() { return dialog->view()->renderer(); }

    // The widgets of a group, by the template plus the swatches the dialog adds to it.
    std::vector<QWidget*> groupWidgets(ControlGroup group)
    {
        // Starts from the template, so a control added to a group there is covered by the
        // visibility checks without a change here. The swatches are not in the template and are
        // added by name.
        std::vector<QWidget*> widgets;
        for (const ControlTemplate& c : findDialogTemplate(kSettingsDialogTemplate)->controls) {
            if (c.group == group) {
                widgets.push_back(child<QWidget>(dialog.get(), QString::fromUtf8(c.name.data())));
            }
        }
        if (group == ControlGroup::ColorGrid) {
            for (int k = 0; k < 16; ++k) {
                widgets.push_back(swatch(QStringLiteral("stateSwatch_%1").arg(k)));
            }
        } else if (group == ControlGroup::Text) {
            widgets.push_back(swatch("mainColorSwatch"));
            widgets.push_back(swatch("buttonColorSwatch"));
        }
        return widgets;
    }

    void expectGroupVisible(ControlGroup group, bool visible)
    {
        for (QWidget* w : groupWidgets(group)) {
            EXPECT_EQ(w->isVisible(), visible) << w->objectName().toStdString();
        }
    }

    // Declared before `dialog` on purpose: members are destroyed in reverse order, so the dialog,
    // which works on this record through a pointer, is gone before the record is.
    MenuDesign design = designWithButtons({kButton1, kButton3, kButtonNext, kButtonMain});
    std::unique_ptr<CKestrelDlg> dialog;
};

TEST_F(SettingsDialogTest, FirstStateListsThePresentButtonsAndShowsTheBackground)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("absent-design.psd \u2014 Kestrel")) << "the design, then the caption";
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(itemsOf(combo("layerSelector")), kLayerItems);
    EXPECT_EQ(combo("layerSelector")->currentIndex(), 0);
    EXPECT_EQ(renderer().mode(), kModeBackground);

    for (const char* name : {"navButtonCombo", "navUpCombo", "navDownCombo", "navLeftCombo",
                             "navRightCombo"}) {
        EXPECT_EQ(itemsOf(combo(name)), QStringList({"1", "3", "N"})) << name;
    }
    EXPECT_EQ(itemsOf(combo("textButtonCombo")), QStringList({"1", "3", "All"}));

    auto* note = child<QLabel>(dialog.get(), "previewNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "This is for preview only.");
    // The Background layer has no control group of its own; the preview note stands in for one, so
    // all three groups must be hidden.
    expectGroupVisible(ControlGroup::ColorGrid, false);
    expectGroupVisible(ControlGroup::Navigation, false);
    expectGroupVisible(ControlGroup::Text, false);
    EXPECT_FALSE(child<QWidget>(dialog.get(), "previewPlaceholder")->isVisible());

    // Every list is a drop-down list: values are chosen, never typed.
    for (QComboBox* c : dialog->findChildren<QComboBox*>()) {
        EXPECT_FALSE(c->isEditable()) << c->objectName().toStdString();
    }
}

TEST_F(SettingsDialogTest, FirstStateHoldsTheDesignsValues)
{
    for (int i = 0; i < 12; ++i) {
        // The list position is the contrast value itself. The number in the name runs row by row,
        // four to a row: contrast_5 is [5 / 4][5 % 4] = [1][1], and contrast_11 is [2][3].
        EXPECT_EQ(combo(qPrintable(QStringLiteral("contrast_%1").arg(i)))->currentIndex(),
                  design.stateContrast[i / 4][i % 4])
            << "contrast " << i;
    }
    for (int k = 0; k < 16; ++k) {
        // The same numbering as for the contrasts but with four rows instead of three, so
        // stateSwatch_10 is [2][2].
        EXPECT_EQ(swatch(QStringLiteral("stateSwatch_%1").arg(k))->color(),
                  design.stateColors[k / 4][k % 4])
            << "state swatch " << k;
    }
    EXPECT_EQ(combo("mainSizeCombo")->currentText(), "18");
    EXPECT_EQ(combo("mainAlignCombo")->currentText(), "2(Right)");
    EXPECT_EQ(swatch("mainColorSwatch")->color(), (RgbTriple{0x12, 0x34, 0x56}));
    // The button colour swatch shows its own default until the Text layer is chosen.
    EXPECT_EQ(swatch("buttonColorSwatch")->color(), (RgbTriple{255, 0, 0}));
}

TEST_F(SettingsDialogTest, ValuesOutsideTheListsShowNoSelection)
{
    // None of these three values has an item: no 15 among the sizes, no 0 below "1(Left)", no 200
    // among the contrasts. An index of -1 is how a QComboBox says that nothing is selected.
    design.mainFontSize = 15;
    design.mainTextAlign = 0;
    design.stateContrast[2][3] = 200;
    open();
    EXPECT_EQ(combo("mainSizeCombo")->currentIndex(), -1);
    EXPECT_EQ(combo("mainAlignCombo")->currentIndex(), -1);
    EXPECT_EQ(combo("contrast_11")->currentIndex(), -1);

    design.mainTextAlign = 3;   // anything above 2 shows the last item
    open();
    EXPECT_EQ(combo("mainAlignCombo")->currentText(), "4(Center)");
}

TEST(SettingsDialogButtons, NoButtonsLeaveOnlyAll)
{
    // M is present but left out of the lists, so the navigation lists stay empty. "All" is not a
    // button and remains in the text list.
    MenuDesign design = designWithButtons({kButtonMain});
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    EXPECT_EQ(child<QComboBox>(&dialog, "navButtonCombo")->count(), 0);
    EXPECT_EQ(child<QComboBox>(&dialog, "navLeftCombo")->count(), 0);
    EXPECT_EQ(itemsOf(child<QComboBox>(&dialog, "textButtonCombo")), QStringList({"All"}));
}

TEST(SettingsDialogButtons, LabelsFollowTheButtonOrderNotTheAlphabet)
{
    // Ids 8 and 9 carry the labels "9" and "10". Sorted as text, "10" would come before "2"; the
    // expected order is that of the ids. N and P are both missing from the text list.
    MenuDesign design = designWithButtons({0, 1, 8, 9, kButtonNext, kButtonPrev});
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    EXPECT_EQ(itemsOf(child<QComboBox>(&dialog, "navButtonCombo")),
              QStringList({"1", "2", "9", "10", "N", "P"}));
    EXPECT_EQ(itemsOf(child<QComboBox>(&dialog, "textButtonCombo")),
              QStringList({"1", "2", "9", "10", "All"}));
}

struct LayerCase {
    const char* item;   // the layer list's text
    PreviewMode mode;
    // None means that the layer has no controls and the preview note is shown instead.
    ControlGroup shownGroup;
};

// SettingsDialogTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LayerSelection : public SettingsDialogTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerSelection, ShowsItsPictureAndItsControls)
{
    const LayerCase c = GetParam();
    // Come from another layer so that every group has been shown once.
    const QString other = QString::fromLatin1(c.item) == "Text" ? "Button Acttion" : "Text";
    // The detour also makes the next choice a real change for "Background", which is already
    // current when the dialog opens.
    choose(combo("layerSelector"), other);
    choose(combo("layerSelector"), QString::fromLatin1(c.item));

    EXPECT_EQ(renderer().mode(), c.mode);
    for (ControlGroup g : {ControlGroup::ColorGrid, ControlGroup::Navigation, ControlGroup::Text}) {
        expectGroupVisible(g, g == c.shownGroup);
    }
    EXPECT_EQ(child<QLabel>(dialog.get(), "previewNote")->isVisible(),
              c.shownGroup == ControlGroup::None);
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, LayerSelection,
    ::testing::Values(LayerCase{"Background", kModeBackground, ControlGroup::None},
                      LayerCase{"Subpicture", kModeSubpicture, ControlGroup::None},
                      LayerCase{"Button Color", kModeColorChart, ControlGroup::ColorGrid},
                      LayerCase{"Button Area", kModeButtonArea, ControlGroup::None},
                      LayerCase{"Button Mask", kModeButtonMask, ControlGroup::None},
                      LayerCase{"Thumbnail Area", kModeThumbnailArea, ControlGroup::None},
                      LayerCase{"Thumbnail Mask", kModeThumbnailMask, ControlGroup::None},
                      LayerCase{"Button Acttion", kModeNavigation, ControlGroup::Navigation},
                      LayerCase{"Text", kModeText, ControlGroup::Text}));

TEST_F(SettingsDialogTest, KeyboardChoiceInTheLayerListIsHandled)
{
    combo("layerSelector")->setFocus();
    // Sent to the list as a key press, so the change comes from the combo box's own key handling:
    // Down moves from item 0 to item 1.
    QTest::keyClick(combo("layerSelector"), Qt::Key_Down);
    EXPECT_EQ(combo("layerSelector")->currentIndex(), 1);
    EXPECT_EQ(renderer().mode(), kModeSubpicture);
}

TEST_F(SettingsDialogTest, NavigationLayerSelectsTheFirstButtonAndShowsItsNeighbours)
{
    choose(combo("layerSelector"), 7);
    EXPECT_EQ(combo("navButtonCombo")->currentText(), "1");
    EXPECT_EQ(renderer().navSelection(), kButton1);
    // Links of button 1: up 1, left 1, down N, right N.
    EXPECT_EQ(combo("navUpCombo")->currentText(), "1");
    EXPECT_EQ(combo("navLeftCombo")->currentText(), "1");
    EXPECT_EQ(combo("navDownCombo")->currentText(), "N");
    EXPECT_EQ(combo("navRightCombo")->currentText(), "N");
}

TEST_F(SettingsDialogTest, NeighbourEditReachesTheDesignAndRedrawsThePreview)
{
    choose(combo("layerSelector"), 7);
    choose(combo("navButtonCombo"), "3");
    EXPECT_EQ(renderer().navSelection(), kButton3);
    EXPECT_EQ(combo("navUpCombo")->currentText(), "3");
    EXPECT_EQ(combo("navLeftCombo")->currentText(), "1");

    // Taken after button 3 is selected, so that the difference checked below can come only from
    // the new link and not from the moved selection.
    const QImage before = previewPicture(*dialog);
    const NavLinks untouched = design.navLinks[kButton1];
    choose(combo("navLeftCombo"), "N");
    EXPECT_EQ(design.navLinks[kButton3].left, kButtonNext);
    EXPECT_EQ(design.navLinks[kButton3].up, kButton3);
    EXPECT_EQ(design.navLinks[kButton1], untouched);
    EXPECT_NE(previewPicture(*dialog), before) << "the navigation picture shows the new neighbour";

    choose(combo("navDownCombo"), "1");
    choose(combo("navRightCombo"), "3");
    choose(combo("navUpCombo"), "N");
    // The edits above set left to N, down to 1, right to 3 and up to N. In the initializer, down
    // is the third value and right the fourth; the first two are both N.
    EXPECT_EQ(design.navLinks[kButton3], (NavLinks{kButtonNext, kButtonNext, kButton1, kButton3}));
}

TEST_F(SettingsDialogTest, TextSettingsOfOneButton)
{
    ScriptedPicker picker(RgbTriple{0xAA, 0xBB, 0xCC});
    choose(combo("layerSelector"), 8);
    EXPECT_EQ(combo("textButtonCombo")->currentText(), "1");
    EXPECT_EQ(renderer().textSelection(), kButton1);

    choose(combo("textButtonCombo"), "3");
    EXPECT_EQ(renderer().textSelection(), kButton3);
    choose(combo("buttonSizeCombo"), "18");
    choose(combo("buttonAlignCombo"), "4(Center)");
    click(swatch("buttonColorSwatch"));
    EXPECT_EQ(picker.calls, 1);

    // A fresh design with just the three edits applied. Comparing the whole arrays also shows that
    // no other button's size, alignment or colour was touched.
    MenuDesign expected = designWithButtons({kButton1, kButton3, kButtonNext, kButtonMain});
    expected.buttonFontSize[kButton3] = 18;
    expected.buttonTextAlign[kButton3] = 4;
    expected.buttonTextColor[kButton3] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(design.buttonFontSize, expected.buttonFontSize);
    EXPECT_EQ(design.buttonTextAlign, expected.buttonTextAlign);
    EXPECT_EQ(design.buttonTextColor, expected.buttonTextColor);

    // Going to button 1 and back shows each button's own settings.
    choose(combo("textButtonCombo"), "1");
    EXPECT_EQ(combo("buttonSizeCombo")->currentText(), "14");
    EXPECT_EQ(combo("buttonAlignCombo")->currentText(), "1(Left)");
    EXPECT_EQ(swatch("buttonColorSwatch")->color(), (RgbTriple{0, 0, 0}));
    choose(combo("textButtonCombo"), "3");
    EXPECT_EQ(combo("buttonSizeCombo")->currentText(), "18");
    EXPECT_EQ(combo("buttonAlignCombo")->currentText(), "4(Center)");
    EXPECT_EQ(swatch("buttonColorSwatch")->color(), (RgbTriple{0xAA, 0xBB, 0xCC}));
}

TEST_F(SettingsDialogTest, AClickOnNextInTheTextPreviewEditsNextOnly)
{
    ScriptedPicker picker(RgbTriple{0x40, 0x50, 0x60});
    choose(combo("layerSelector"), 8);
    // N's text area is the third one: rows 350 .. 379, columns 280 .. 359 of the design.
    CKestrelView* view = dialog->view();
    // Scales a point in the middle of N's area from the 720 x 480 design to the widget's size,
    // multiplying before the integer division to keep precision. In a view of 360 x 240 it would
    // be (160, 182).
    const QPoint inside(320 * view->width() / 720, 365 * view->height() / 480);
    const Point16 point = view->designPointAt(inside);
    // Converts back and stops the test if rounding or scaling put the point outside N's area,
    // since the click would then select something else.
    ASSERT_TRUE(point.h >= 280 && point.h < 360 && point.v >= 350 && point.v < 380);
    QTest::mouseClick(view, Qt::LeftButton, {}, inside);
    ASSERT_EQ(renderer().textSelection(), kButtonNext);

    // The numbered-button list cannot show N: it shows no item rather than another button.
    EXPECT_EQ(combo("textButtonCombo")->currentIndex(), -1);
    // With no item selected in the button list, the edit has to go to the button selected in the
    // preview, which is N.
    choose(combo("buttonSizeCombo"), "16");
    click(swatch("buttonColorSwatch"));
    MenuDesign expected = designWithButtons({kButton1, kButton3, kButtonNext, kButtonMain});
    expected.buttonFontSize[kButtonNext] = 16;
    expected.buttonTextColor[kButtonNext] = {0x40, 0x50, 0x60};
    EXPECT_EQ(design.buttonFontSize, expected.buttonFontSize);
    EXPECT_EQ(design.buttonTextColor, expected.buttonTextColor);
}

TEST_F(SettingsDialogTest, TextSettingsForAllReachEveryButtonButMain)
{
    ScriptedPicker picker(RgbTriple{1, 2, 3});
    choose(combo("layerSelector"), 8);
    choose(combo("textButtonCombo"), "All");
    EXPECT_EQ(renderer().textSelection(), kAllButtons);
    // The button controls show the main text's settings.
    EXPECT_EQ(combo("buttonSizeCombo")->currentText(), "18");
    EXPECT_EQ(combo("buttonAlignCombo")->currentText(), "2(Right)");
    EXPECT_EQ(swatch("buttonColorSwatch")->color(), (RgbTriple{0x12, 0x34, 0x56}));

    choose(combo("buttonSizeCombo"), "20");
    choose(combo("buttonAlignCombo"), "4(Center)");
    click(swatch("buttonColorSwatch"));
    // Runs over the ids up to and including P, not just the buttons of this design: button 2,
    // which is absent here, receives the settings too. M lies outside this range and keeps its
    // defaults, checked below.
    for (int id = 0; id <= kButtonPrev; ++id) {
        EXPECT_EQ(design.buttonFontSize[id], 20) << id;
        EXPECT_EQ(design.buttonTextAlign[id], 4) << id;
        EXPECT_EQ(design.buttonTextColor[id], (RgbTriple{1, 2, 3})) << id;
    }
    EXPECT_EQ(design.buttonFontSize[kButtonMain], 14);
    EXPECT_EQ(design.buttonTextAlign[kButtonMain], 1);
    EXPECT_EQ(design.buttonTextColor[kButtonMain], (RgbTriple{0, 0, 0}));
    // The main text keeps its own settings.
    EXPECT_EQ(design.mainFontSize, 18);
    EXPECT_EQ(design.mainTextAlign, 2);
}

TEST_F(SettingsDialogTest, MainTextSettings)
{
    ScriptedPicker picker(RgbTriple{9, 8, 7});
    choose(combo("layerSelector"), 8);
    choose(combo("mainSizeCombo"), "24");
    choose(combo("mainAlignCombo"), "1(Left)");
    click(swatch("mainColorSwatch"));
    EXPECT_EQ(design.mainFontSize, 24);
    EXPECT_EQ(design.mainTextAlign, 1);
    EXPECT_EQ(design.mainTextColor, (RgbTriple{9, 8, 7}));
    // The other direction of the "All" case: an edit of the main text leaves the buttons' own
    // settings alone.
    EXPECT_EQ(design.buttonFontSize[kButton1], 14);
}

TEST_F(SettingsDialogTest, StateSwatchChangesItsEntryAtOnce)
{
    ScriptedPicker picker(RgbTriple{0xFE, 0xDC, 0xBA});
    choose(combo("layerSelector"), 2);
    const auto before = design.stateColors;
    click(swatch("stateSwatch_10"));   // row Select, column 3
    // The picker must start from the colour the entry had before the click: 10 / 4 = 2 and 10 % 4
    // = 2.
    EXPECT_EQ(picker.offered, before[2][2]);
    auto expected = before;
    expected[2][2] = {0xFE, 0xDC, 0xBA};
    EXPECT_EQ(design.stateColors, expected);
}

TEST_F(SettingsDialogTest, OkStoresContrastsAndColours)
{
    ScriptedPicker picker(RgbTriple{5, 6, 7});
    choose(combo("layerSelector"), 2);
    choose(combo("contrast_5"), "07");
    choose(combo("contrast_11"), "15");
    // The list already shows 07 while the record still holds 8. Colours behave differently and are
    // written as soon as they are picked.
    EXPECT_EQ(design.stateContrast[1][1], 8) << "contrasts wait for OK";
    click(swatch("stateSwatch_0"));

    // Copied while the record still has its old contrasts, then given the two chosen values, so
    // the comparison after OK also covers the ten contrasts that were not edited.
    auto expectedContrast = design.stateContrast;
    expectedContrast[1][1] = 7;
    expectedContrast[2][3] = 15;
    click(child<QPushButton>(dialog.get(), "okButton"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(design.stateContrast, expectedContrast);
    EXPECT_EQ(design.stateColors[0][0], (RgbTriple{5, 6, 7}));
}

TEST_F(SettingsDialogTest, OkKeepsAContrastWhoseListShowsNothing)
{
    design.stateContrast[0][2] = 200;
    open();
    click(child<QPushButton>(dialog.get(), "okButton"));
    // This list has index -1, which must not be stored as a contrast: OK has to leave the 200 in
    // the record.
    EXPECT_EQ(design.stateContrast[0][2], 200);
}

TEST_F(SettingsDialogTest, CancelStoresNoContrast)
{
    choose(combo("layerSelector"), 2);
    choose(combo("contrast_0"), "09");
    // The choice of 09 is still only in the list at this point, so this copy holds the design's
    // own contrasts.
    const auto before = design.stateContrast;
    // Arranged before the click on Cancel, because the question comes up while that click is being
    // handled.
    const auto question = testing::answerDiscardQuestion(dialog.get(), "discardButton");
    click(child<QPushButton>(dialog.get(), "cancelButton"));
    EXPECT_TRUE(question->asked) << "an edit is not thrown away without asking";
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(design.stateContrast, before);
}

}  // namespace
}  // namespace kestrel
