// The settings dialog's edits are never lost by accident: undo and redo of every kind of edit,
// the question before Cancel, Escape or the close box throws edits away, Apply, and the reset
// to the design's own values.

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;
using testing::choose;
using testing::designWithButtons;

// Drives a CKestrelDlg through its widgets, found by name, and compares what the controls show
// with the MenuDesign record behind them and with editedDesign(). EditFixture owns the record and
// the dialog; the two table-driven suites and ApplyTest build on it, while two plain tests
// construct a dialog of their own because they need a different start. Two states are kept apart
// throughout: what the undo history can step through, and whether edits are still unwritten. The
// question before leaving depends on the second, so a dialog can have steps to undo and still
// close without asking.
constexpr ButtonId kButton1 = 0;
// Ids count from zero while the lists show numbers from one: choosing "3" in a button list edits
// the array entries at index 2.
constexpr ButtonId kButton3 = 2;

// Gives the channels in decimal, so the fixture's picked colour reads "254,220,186" in a failure
// message and in the strings the undo cases compare.
std::string text(const RgbTriple& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Buttons 1, 3, N and M, the dialog shown and active (its shortcuts work), and a colour picker
// that answers with a colour of its own. Public: the tables' cases use it.
class EditFixture : public ::testing::Test {
public:
    // The chooser is installed before the dialog exists, so no swatch click can open a real colour
    // dialog that would wait for a user. The lambda needs no capture because picked is a static
    // constant.
    void SetUp() override
    {
        CColorControl::setColorChooser([](RgbTriple, QWidget*) { return std::optional<RgbTriple>(picked); });
        dialog = std::make_unique<CKestrelDlg>(FileSpec{"absent-design.psd"}, &design);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Activation is up to the window system and arrives later than show(), hence the wait. A
        // fatal failure here makes GoogleTest skip the test body, so no key is sent to a window
        // that cannot take it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // The chooser is set on the class, not on one dialog, so it would outlive this test; an empty
    // one replaces it.
    void TearDown() override { CColorControl::setColorChooser({}); }

    QComboBox* combo(const char* name) { return child<QComboBox>(dialog.get(), QLatin1String(name)); }
    CColorControl* swatch(const char* name) { return child<CColorControl>(dialog.get(), QLatin1String(name)); }
    QPushButton* button(const char* name) { return child<QPushButton>(dialog.get(), QLatin1String(name)); }
    void pick(const char* name) { QTest::mouseClick(swatch(name), Qt::LeftButton); }
    // Keys go to the widget that has the focus, as a user's would, so a shortcut has to work from
    // inside a combo box too. With no focus widget the dialog itself gets the key.
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog.get(), key,
                        modifiers);
    }

    // Has to differ from the colours the design starts with, or a colour edit would change nothing
    // and the undo test would stop at its check that the edit had an effect.
    static constexpr RgbTriple picked{0xFE, 0xDC, 0xBA};
    // Declared before the dialog, which holds a pointer to it: members are destroyed in reverse
    // order, so the record outlives the dialog.
    MenuDesign design = designWithButtons({kButton1, kButton3, kButtonNext, kButtonMain});
    std::unique_ptr<CKestrelDlg> dialog;
};

// --- undo and redo of every kind of edit -------------------------------------------------------

struct EditCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* what;
    const char* layer;                              // where the edit is made
    // May be null; the test checks before calling it. It must not add to the undo history, which
    // is asserted to be empty right after it has run.
    std::function<void(EditFixture&)> prepare;      // choices that are no edit (a button)
    std::function<void(EditFixture&)> edit;
    // What the controls and the record show of the edited value, and where the dialog is.
    std::function<std::string(EditFixture&)> shown;
};

// EditFixture already derives from ::testing::Test, so only the parameter interface is added here.
class UndoRedo : public EditFixture, public ::testing::WithParamInterface<EditCase> {};

// Puts the current layer at the front of the compared string. An undo that restored the value but
// left the dialog on another layer would therefore fail the comparison.
std::string where(EditFixture& f)
{
    return "layer " + f.combo("layerSelector")->currentText().toStdString() + "; ";
}

// Takes the shown string before and after the edit, then expects each undo to give exactly the
// first and each redo exactly the second. Shortcuts and buttons take turns, so they must work on
// the same history.
TEST_P(UndoRedo, EveryEditComesBackAndGoesAgainWithTheControlsShowingIt)
{
    const EditCase& c = GetParam();
    choose(combo("layerSelector"), QLatin1String(c.layer));
    if (c.prepare) {
        c.prepare(*this);
    }
    ASSERT_FALSE(dialog->editHistory()->canUndo()) << "choosing a layer or a button is no edit";
    const std::string before = c.shown(*this);
    c.edit(*this);
    const std::string after = c.shown(*this);
    // Without this stop, a case that chooses the value already set would pass the later
    // comparisons without testing anything, since both strings would be equal.
    ASSERT_NE(after, before) << "the edit changed nothing";
    EXPECT_TRUE(dialog->editHistory()->canUndo());
    EXPECT_TRUE(button("undoButton")->isEnabled());
    EXPECT_FALSE(button("redoButton")->isEnabled());

    // From another layer: undo shows the edit's layer and button again, with the old value.
    choose(combo("layerSelector"), QStringLiteral("Background"));
    // The move to Background is itself no edit, so this undoes the case's edit. For "contrast" the
    // string would begin "layer Background" until the undo brings the dialog back to "layer Button
    // Color".
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.shown(*this), before) << "after Ctrl+Z";
    EXPECT_TRUE(button("redoButton")->isEnabled());
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.shown(*this), after) << "after Ctrl+Shift+Z";
    button("undoButton")->click();
    EXPECT_EQ(c.shown(*this), before) << "after the Undo button";
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c.shown(*this), after) << "after Ctrl+Y";
    // The last redo left the edited state, so one undo is needed before the Redo button has
    // something to do.
    button("undoButton")->click();
    button("redoButton")->click();
    EXPECT_EQ(c.shown(*this), after) << "after the Redo button";
}

void chooseTextButton3(EditFixture& f) { choose(f.combo("textButtonCombo"), QStringLiteral("3")); }
void chooseNavButton3(EditFixture& f) { choose(f.combo("navButtonCombo"), QStringLiteral("3")); }

// Adds the list's name to its text, so that a failure tells which control shows the wrong value.
std::string comboShows(EditFixture& f, const char* name)
{
    return std::string(name) + " " + f.combo(name)->currentText().toStdString() + "; ";
}

// One row for each kind of edit. Most rows read both the control and the design record, so an undo
// that updates just one of them gives a string different from the one expected. A new kind of edit
// needs a row whose value differs from the starting one.
INSTANTIATE_TEST_SUITE_P(
    EveryHandler, UndoRedo,
    ::testing::Values(
        EditCase{"state_colour", "Button Color", nullptr, [](EditFixture& f) { f.pick("stateSwatch_10"); },
                 [](EditFixture& f) {
                     // State controls are numbered row by row with four to a row: 10 = 2 * 4 + 2
                     // gives stateColors[2][2], and contrast_5 below gives stateContrast[1][1].
                     return where(f) + "swatch " + text(f.swatch("stateSwatch_10")->color()) + "; record " +
                            text(f.design.stateColors[2][2]);
                 }},
        EditCase{"contrast", "Button Color", nullptr,
                 [](EditFixture& f) { choose(f.combo("contrast_5"), QStringLiteral("15")); },
                 [](EditFixture& f) {
                     // Contrast is read through editedDesign() instead of the record, because a
                     // contrast chosen in a list has to reach the record only by the time of a
                     // write, as the Apply tests check.
                     return where(f) + comboShows(f, "contrast_5") + "edited " +
                            std::to_string(f.dialog->editedDesign().stateContrast[1][1]);
                 }},
        EditCase{"link", "Button Acttion", chooseNavButton3,
                 [](EditFixture& f) { choose(f.combo("navLeftCombo"), QStringLiteral("N")); },
                 [](EditFixture& f) {
                     return where(f) + comboShows(f, "navButtonCombo") + comboShows(f, "navLeftCombo") + "record " +
                            std::to_string(f.design.navLinks[kButton3].left);
                 }},
        EditCase{"main_size", "Text", nullptr,
                 [](EditFixture& f) { choose(f.combo("mainSizeCombo"), QStringLiteral("24")); },
                 [](EditFixture& f) {
                     return where(f) + comboShows(f, "mainSizeCombo") + std::to_string(f.design.mainFontSize);
                 }},
        EditCase{"main_alignment", "Text", nullptr,
                 [](EditFixture& f) { choose(f.combo("mainAlignCombo"), QStringLiteral("1(Left)")); },
                 [](EditFixture& f) {
                     return where(f) + comboShows(f, "mainAlignCombo") + std::to_string(f.design.mainTextAlign);
                 }},
        EditCase{"main_colour", "Text", nullptr, [](EditFixture& f) { f.pick("mainColorSwatch"); },
                 [](EditFixture& f) {
                     return where(f) + text(f.swatch("mainColorSwatch")->color()) + " " +
                            text(f.design.mainTextColor);
                 }},
        EditCase{"button_size", "Text", chooseTextButton3,
                 [](EditFixture& f) { choose(f.combo("buttonSizeCombo"), QStringLiteral("20")); },
                 [](EditFixture& f) {
                     // Button 1's size is part of the string although button 3 is edited, so an
                     // undo or redo that alters the wrong button is noticed.
                     return where(f) + comboShows(f, "textButtonCombo") + comboShows(f, "buttonSizeCombo") +
                            std::to_string(f.design.buttonFontSize[kButton3]) + " " +
                            std::to_string(f.design.buttonFontSize[kButton1]);
                 }},
        EditCase{"button_alignment", "Text", chooseTextButton3,
                 [](EditFixture& f) { choose(f.combo("buttonAlignCombo"), QStringLiteral("4(Center)")); },
                 [](EditFixture& f) {
                     return where(f) + comboShows(f, "textButtonCombo") + comboShows(f, "buttonAlignCombo") +
                            std::to_string(f.design.buttonTextAlign[kButton3]);
                 }},
        EditCase{"button_colour", "Text", chooseTextButton3, [](EditFixture& f) { f.pick("buttonColorSwatch"); },
                 [](EditFixture& f) {
                     return where(f) + comboShows(f, "textButtonCombo") +
                            text(f.swatch("buttonColorSwatch")->color()) + " " +
                            text(f.design.buttonTextColor[kButton3]);
                 }},
        EditCase{"size_of_all_buttons", "Text",
                 [](EditFixture& f) { choose(f.combo("textButtonCombo"), QStringLiteral("All")); },
                 [](EditFixture& f) { choose(f.combo("buttonSizeCombo"), QStringLiteral("16")); },
                 [](EditFixture& f) {
                     std::string sizes;
                     // Lists the size of every entry, because the single undo must bring all of
                     // them back, not just the one the list shows. std::to_string prints the 8-bit
                     // value as a number, where a stream would print a character.
                     for (const std::uint8_t size : f.design.buttonFontSize) {
                         sizes += std::to_string(size) + " ";
                     }
                     return where(f) + comboShows(f, "textButtonCombo") + sizes;
                 }}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.what); });

// Contrasts 0 and 1 go from 03 to 09 and from 04 to 10. Undoing the second and then editing
// contrast 2 from 05 to 11 must drop the undone step. Two more undos take back 11 and 09 and empty
// the history, which shows that exactly two steps were left.
TEST_F(EditFixture, ANewEditAfterAnUndoLeavesNothingToRedo)
{
    choose(combo("layerSelector"), QStringLiteral("Button Color"));
    choose(combo("contrast_0"), QStringLiteral("09"));
    choose(combo("contrast_1"), QStringLiteral("10"));
    dialog->editHistory()->undo();
    EXPECT_EQ(combo("contrast_1")->currentText(), QStringLiteral("04"));
    choose(combo("contrast_2"), QStringLiteral("11"));
    EXPECT_FALSE(dialog->editHistory()->canRedo());
    dialog->editHistory()->undo();
    dialog->editHistory()->undo();
    EXPECT_EQ(combo("contrast_0")->currentText(), QStringLiteral("03"));
    EXPECT_EQ(combo("contrast_2")->currentText(), QStringLiteral("05"));
    EXPECT_FALSE(dialog->editHistory()->canUndo());
}

// --- the question before edits are lost ----------------------------------------------------------

enum class Leave { Escape, CancelButton, CloseBox };

// asked and closes are the expected results. answer is given in rows that expect no question as
// well, so one that appears by mistake still has a button to be pressed.
struct LeaveCase {
    const char* what;
    Leave leave;
    bool edited;
    const char* answer;   // the button pressed when asked
    bool asked;
    bool closes;
};

class LeavingTheDialog : public EditFixture, public ::testing::WithParamInterface<LeaveCase> {};

// Each row starts from the same contrast edit, either kept or undone, so the rows without edits
// still have a history, but one with nothing left to undo.
TEST_P(LeavingTheDialog, AsksOnlyWhenEditsWouldBeLost)
{
    const LeaveCase& c = GetParam();
    choose(combo("layerSelector"), QStringLiteral("Button Color"));
    if (c.edited) {
        choose(combo("contrast_4"), QStringLiteral("12"));
    } else {
        // An edit and its undo leave nothing to lose.
        choose(combo("contrast_4"), QStringLiteral("12"));
        dialog->editHistory()->undo();
    }
    // Has to be prepared before the leaving action: the question opens inside that action, which
    // does not return until it is answered.
    const auto question = testing::answerDiscardQuestion(dialog.get(), c.answer);
    switch (c.leave) {
    case Leave::Escape: QTest::keyClick(dialog.get(), Qt::Key_Escape); break;
    case Leave::CancelButton: button("cancelButton")->click(); break;
    case Leave::CloseBox: dialog->close(); break;
    }
    EXPECT_EQ(question->asked, c.asked);
    if (c.asked) {
        EXPECT_EQ(question->text, QStringLiteral("Discard your changes to the settings?"));
    }
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    if (c.closes) {
        // All three ways out must end as Rejected, so that a caller cannot take a discarded dialog
        // for an accepted one.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    } else {
        EXPECT_EQ(combo("contrast_4")->currentText(), QStringLiteral("12")) << "the edit is kept";
        EXPECT_TRUE(dialog->editHistory()->canUndo());
    }
    QApplication::processEvents();   // a question the action never asked is not answered later
}

// Three ways out times three situations: nothing to lose, edits discarded, edits kept. A new way
// out needs all three rows and a branch in the switch above.
INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, LeavingTheDialog,
    ::testing::Values(LeaveCase{"escape_without_edits", Leave::Escape, false, "discardButton", false, true},
                      LeaveCase{"escape_discards", Leave::Escape, true, "discardButton", true, true},
                      LeaveCase{"escape_keeps_editing", Leave::Escape, true, "keepEditingButton", true, false},
                      LeaveCase{"cancel_without_edits", Leave::CancelButton, false, "discardButton", false, true},
                      LeaveCase{"cancel_discards", Leave::CancelButton, true, "discardButton", true, true},
                      LeaveCase{"cancel_keeps_editing", Leave::CancelButton, true, "keepEditingButton", true, false},
                      LeaveCase{"close_box_without_edits", Leave::CloseBox, false, "discardButton", false, true},
                      LeaveCase{"close_box_discards", Leave::CloseBox, true, "discardButton", true, true},
                      LeaveCase{"close_box_keeps_editing", Leave::CloseBox, true, "keepEditingButton", true, false}),
    [](const ::testing::TestParamInfo<LeaveCase>& param) { return std::string(param.param.what); });

// Escape in the question is "keep editing", the safe answer.
TEST_F(EditFixture, EscapeInTheQuestionKeepsEditing)
{
    choose(combo("layerSelector"), QStringLiteral("Text"));
    choose(combo("mainSizeCombo"), QStringLiteral("14"));
    bool asked = false;
    // The timer is set before Escape is pressed because that key press blocks while the question
    // is open; the question's own event loop then fires the timer. The assertion inside returns
    // from the lambda alone, leaving asked false for the check after it.
    QTimer::singleShot(0, dialog.get(), [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        asked = box->objectName() == QLatin1String("discardQuestion");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dialog->isVisible());
    // The font size is in the record without any Apply: the edit was made there directly, and
    // refusing to discard must leave it.
    EXPECT_EQ(design.mainFontSize, 14);
}

// --- Apply ---------------------------------------------------------------------------------------

class ApplyTest : public EditFixture {
protected:
    // The base set-up comes first because it creates the dialog that takes the writer. Each test
    // then starts with one unwritten edit: contrast_4, which is stateContrast[1][0], set to 13.
    void SetUp() override
    {
        EditFixture::SetUp();
        dialog->setWriter([this] {
            ++writes;
            // Copied at the moment of the write, so a test can tell whether the record was already
            // up to date then and not merely afterwards.
            writtenContrast = design.stateContrast[1][0];
            return outcome;
        });
        choose(combo("layerSelector"), QStringLiteral("Button Color"));
        choose(combo("contrast_4"), QStringLiteral("13"));
    }

    int writes = 0;
    // No contrast is negative, so -1 means the writer has not run.
    int writtenContrast = -1;
    WriteOutcome outcome = WriteOutcome::Written;
};

TEST_F(ApplyTest, WritesTheEditsAndStays)
{
    ASSERT_TRUE(button("applyButton")->isEnabled());
    button("applyButton")->click();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(writtenContrast, 13) << "the lists' contrasts reach the record before the write";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->hasUnwrittenEdits());
    EXPECT_TRUE(dialog->editHistory()->canUndo()) << "the history goes on";

    // Nothing to lose now: Escape closes without a question; the run writes nothing after it.
    const auto question = testing::answerDiscardQuestion(dialog.get(), "keepEditingButton");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(question->asked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(writes, 1);
}

// An edit undone after Apply differs from what was written: that is an edit to lose again, and
// the record gets the design's contrast back.
TEST_F(ApplyTest, AnUndoAfterApplyIsAnEditNotWritten)
{
    button("applyButton")->click();
    dialog->editHistory()->undo();
    EXPECT_TRUE(dialog->hasUnwrittenEdits());
    // A freshly made design supplies the starting contrast to compare with; its different set of
    // buttons does not matter for that value.
    EXPECT_EQ(design.stateContrast[1][0], designWithButtons({kButton1}).stateContrast[1][0]);
    button("applyButton")->click();
    // The second Apply must write the undone value, not the 13 of the first, and after it the
    // undone state counts as the written one.
    EXPECT_EQ(writtenContrast, design.stateContrast[1][0]);
    EXPECT_FALSE(dialog->hasUnwrittenEdits());
}

// Both kinds of failure leave the edit in place and unwritten, so Apply can be tried again: two
// failed attempts, then a third write through OK, which succeeds and closes the dialog as
// accepted.
TEST_F(ApplyTest, AFailedApplyKeepsTheDialogAndItsEdits)
{
    for (const WriteOutcome failed : {WriteOutcome::NotWritten, WriteOutcome::NotWrittenFinally}) {
        outcome = failed;
        button("applyButton")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(combo("contrast_4")->currentText(), QStringLiteral("13"));
        EXPECT_TRUE(dialog->hasUnwrittenEdits()) << "Cancel still asks";
    }
    EXPECT_EQ(writes, 2);
    outcome = WriteOutcome::Written;
    button("okButton")->click();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Built without the fixture and never shown, because only the state before setWriter() matters. In
// ApplyTest the same button is enabled once a writer is set.
TEST(ApplyWithoutWriter, IsNotOffered)
{
    MenuDesign design = designWithButtons({kButton1});
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    EXPECT_FALSE(child<QPushButton>(&dialog, QStringLiteral("applyButton"))->isEnabled());
}

// --- reset -----------------------------------------------------------------------------------------

TEST_F(EditFixture, ResetBringsBackTheDesignsValuesAsOneEdit)
{
    // A copy, since the dialog changes design itself; a reference would follow the edits and make
    // the comparison after the reset meaningless.
    const MenuDesign original = design;
    EXPECT_FALSE(button("resetButton")->isEnabled()) << "nothing to reset";
    choose(combo("layerSelector"), QStringLiteral("Button Color"));
    choose(combo("contrast_11"), QStringLiteral("00"));
    pick("stateSwatch_3");
    choose(combo("layerSelector"), QStringLiteral("Button Acttion"));
    choose(combo("navButtonCombo"), QStringLiteral("3"));
    choose(combo("navDownCombo"), QStringLiteral("1"));
    choose(combo("layerSelector"), QStringLiteral("Text"));
    choose(combo("mainAlignCombo"), QStringLiteral("4(Center)"));
    // Taken from editedDesign() so that it includes the contrast still held in a list. The state
    // covers four edits on three layers: a contrast, a colour, a link and an alignment.
    const MenuDesign edited = dialog->editedDesign();
    ASSERT_TRUE(button("resetButton")->isEnabled());

    button("resetButton")->click();
    EXPECT_EQ(dialog->editedDesign(), original);
    EXPECT_EQ(combo("mainAlignCombo")->currentText(), QStringLiteral("2(Right)")) << "shown where the dialog is";
    // A contrast list's index is the contrast itself, so it can be compared with the record's
    // number; 11 = 2 * 4 + 3 gives stateContrast[2][3].
    EXPECT_EQ(combo("contrast_11")->currentIndex(), original.stateContrast[2][3]);
    EXPECT_EQ(swatch("stateSwatch_3")->color(), original.stateColors[0][3]);
    EXPECT_FALSE(button("resetButton")->isEnabled());
    // The history now holds the four edits and the reset, yet nothing counts as unwritten, because
    // the values equal the design's again.
    EXPECT_FALSE(dialog->hasUnwrittenEdits());

    // One undo must bring back all four edits together; a reset stored as several steps would
    // restore just a part of them here.
    dialog->editHistory()->undo();
    EXPECT_EQ(dialog->editedDesign(), edited) << "undo takes the reset back";
    EXPECT_EQ(combo("mainAlignCombo")->currentText(), QStringLiteral("4(Center)"));
    dialog->editHistory()->redo();
    EXPECT_EQ(dialog->editedDesign(), original);
}

// A contrast the lists cannot show (200) is the design's: Apply, undo and reset keep it.
TEST(ResetOfAContrastOutsideTheList, KeepsTheDesignsValue)
{
    MenuDesign design = designWithButtons({kButton1});
    // Set before the dialog is built, so that it belongs to the design's own values, to which a
    // reset returns.
    design.stateContrast[0][0] = 200;
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    int writes = 0;
    dialog.setWriter([&] {
        ++writes;
        return WriteOutcome::Written;
    });
    auto* contrast = child<QComboBox>(&dialog, QStringLiteral("contrast_0"));
    // QComboBox reports -1 when no entry is selected. Since the index normally is the contrast, -1
    // must be treated as "keep the design's value" and never be stored.
    ASSERT_EQ(contrast->currentIndex(), -1);
    choose(contrast, QStringLiteral("05"));
    dialog.apply();
    EXPECT_EQ(design.stateContrast[0][0], 5);
    dialog.resetToDesign();
    EXPECT_EQ(contrast->currentIndex(), -1);
    // The list is back at no selection while the record goes from 5 to 200, so the value has to
    // come from the design kept aside and not from the list.
    EXPECT_EQ(design.stateContrast[0][0], 200);
    child<QPushButton>(&dialog, QStringLiteral("okButton"))->click();
    EXPECT_EQ(design.stateContrast[0][0], 200);
    // Apply wrote the 5 and OK wrote again, because the reset after Apply differs from what was
    // last written.
    EXPECT_EQ(writes, 2);
}

}  // namespace
}  // namespace kestrel
