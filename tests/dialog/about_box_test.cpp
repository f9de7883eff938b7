// The About box and the way to it.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/about_dialog.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;

// The caption holds half-width katakana, so the bytes of the literal are decoded explicitly as
// UTF-8.
const QString kAboutCaption = QString::fromUtf8("Kestrel のﾊﾞｰｼﾞｮﾝ情報");

TEST(AboutBox, ShowsNameVersionAndIcon)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), kAboutCaption);
    EXPECT_FALSE(about.windowIcon().isNull());
    EXPECT_EQ(child<QLabel>(&about, "aboutVersion")->text(), "Kestrel Version 1.0");
    EXPECT_FALSE(child<QLabel>(&about, "aboutPurpose")->text().isEmpty());
    auto* icon = child<QLabel>(&about, "aboutIcon");
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    // Its font is the platform's dialog font, as it is.
    EXPECT_EQ(about.font(), QApplication::font("QDialog"));
    auto* ok = child<QPushButton>(&about, "okButton");
    EXPECT_TRUE(ok->isDefault());
    about.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

class AboutItemTest : public ::testing::Test {
protected:
    // Must stay above the dialog, which is given its address: members are built in this order and
    // destroyed in reverse, so the design outlives the dialog.
    MenuDesign design = testing::designWithButtons({0});
    CKestrelDlg dialog{FileSpec{"absent-design.psd"}, &design};

    // Opens the About box through `open`; the box answers itself with OK once it runs.
    QString captionOfAboutBoxOpenedBy(const std::function<void()>& open)
    {
        QString caption;
        // Queued before `open` runs, since `open` blocks in the box's own event loop, and that
        // loop is what fires the timer. `open` must not return before then, because the caption is
        // a local caught by reference. The title is read before the click closes the box; with no
        // modal window the caption stays empty and the caller's comparison fails.
        QTimer::singleShot(0, [&caption] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr) {
                caption = modal->windowTitle();
                child<QPushButton>(modal, "okButton")->click();
            }
        });
        open();
        return caption;
    }
};

TEST_F(AboutItemTest, TheItemCarriesTheStringAndTheAltAShortcut)
{
    QAction* about = dialog.aboutAction();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QString::fromUtf8("Kestrel のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
#ifndef Q_OS_WIN
    EXPECT_EQ(about->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    // In the context menu after a separator.
    const QList<QAction*> actions = dialog.actions();
    // The size has to be certain before the two entries are indexed.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1], about);
    EXPECT_EQ(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
#endif
}

TEST_F(AboutItemTest, TheItemOpensTheAboutBoxAndReturnsUnchanged)
{
    dialog.show();
    const MenuDesign before = design;
    EXPECT_EQ(captionOfAboutBoxOpenedBy([&] { dialog.aboutAction()->trigger(); }), kAboutCaption);
    EXPECT_TRUE(dialog.isVisible());
    // Accepting the About box sets the result of that box; the settings dialog must keep its
    // initial 0 and stay open.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(design.stateColors, before.stateColors);
}

#ifndef Q_OS_WIN
TEST_F(AboutItemTest, AltAOpensTheAboutBox)
{
    dialog.show();
    // Qt delivers a window's shortcuts only while that window is active, so without this wait the
    // key press could go nowhere and no box would open.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(captionOfAboutBoxOpenedBy([&] { QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier); }),
              kAboutCaption);
}
#endif

}  // namespace
}  // namespace kestrel
