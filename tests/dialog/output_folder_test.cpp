// The output folder in the interactive run: checked before the dialog opens, and a write that
// fails at OK keeps the dialog and its edits and offers another folder.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "app/gui/interactive.h"
#include "core/exit_status.h"
#include "tests/support/menu_fixture.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

class OutputFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        testing::writeMenuFixture(testing::menuFixture(), design.toStdString());
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Prompts that record what the user is asked; `onOther` answers each offer of another
    // folder, `inDialog` runs in the shown dialog before OK is pressed.
    InteractivePrompts prompts()
    {
        InteractivePrompts p;
        p.chooseDesignFile = [](const QString&) { return QString(); };
        p.chooseOutputFolder = [](const QString&) { return QString(); };
        p.showProblem = [this](const QString& text) { problems << text; };
        p.chooseAnotherFolder = [this](const QString& problem, const QString&) {
            offers << problem;
            dialogOpenAtOffer << (openDialog != nullptr && openDialog->isVisible());
            return onOther ? onOther(int(offers.size())) : QString();
        };
        p.runSettings = [this](CKestrelDlg& dialog) {
            ++settingsRuns;
            openDialog = &dialog;
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                if (inDialog) {
                    inDialog(dialog);
                }
                okPresses = 0;
                pressOk(dialog);
            });
            const int result = dialog.exec();
            openDialog = nullptr;
            return result;
        };
        return p;
    }

    // OK until the dialog closes (each press that fails comes back here), at most three times.
    void pressOk(CKestrelDlg& dialog)
    {
        ++okPresses;
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        if (dialog.isVisible() && okPresses < 3) {
            if (afterFailedOk) {
                afterFailedOk(dialog);
            }
            QTimer::singleShot(0, &dialog, [this, &dialog] { pressOk(dialog); });
        } else if (dialog.isVisible()) {
            dialog.reject();
        }
    }

    int run(const QString& folder)
    {
        return runInteractiveSession(design, folder, prompts(), settings);
    }

    QTemporaryDir dir;
    QString design = dir.filePath(QStringLiteral("menu.psd"));
    QSettings settings{dir.filePath(QStringLiteral("kestrel.ini")), QSettings::IniFormat};
    QStringList problems;
    QStringList offers;
    QList<bool> dialogOpenAtOffer;
    std::function<QString(int offer)> onOther;
    std::function<void(CKestrelDlg&)> inDialog;
    std::function<void(CKestrelDlg&)> afterFailedOk;
    CKestrelDlg* openDialog = nullptr;
    int settingsRuns = 0;
    int okPresses = 0;
};

// A file where the folder should be is refused before any editing; the folder chosen instead
// takes the outputs.
TEST_F(OutputFolderTest, AnUnusableFolderIsReplacedBeforeTheDialog)
{
    QFile plain(path("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    onOther = [this](int) { return path("chosen"); };
    EXPECT_EQ(run(path("plain-file")), kExitOk);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_TRUE(offers[0].startsWith(path("plain-file") + QStringLiteral(": the output folder cannot be made")))
        << offers[0].toStdString();
    EXPECT_FALSE(dialogOpenAtOffer[0]) << "asked before the dialog";
    EXPECT_EQ(settingsRuns, 1);
    EXPECT_TRUE(QFile::exists(path("chosen/GP1.txt")));
    EXPECT_TRUE(problems.isEmpty());

    // Declining to choose ends the run before the dialog, with the output status.
    offers.clear();
    settingsRuns = 0;
    onOther = nullptr;
    EXPECT_EQ(run(path("plain-file")), kExitOutputFailed);
    EXPECT_EQ(offers.size(), 1);
    EXPECT_EQ(settingsRuns, 0);
}

// A folder the user cannot write into is refused the same way (a privileged user writes
// anywhere, so there the check cannot be shown).
TEST_F(OutputFolderTest, AReadOnlyFolderIsRefusedBeforeTheDialog)
{
    ASSERT_TRUE(QDir().mkpath(path("read-only")));
    QFile::setPermissions(path("read-only"), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(path("read-only/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    EXPECT_EQ(run(path("read-only")), kExitOutputFailed);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_TRUE(offers[0].contains(QStringLiteral("the output folder cannot be written"))) << offers[0].toStdString();
    EXPECT_EQ(settingsRuns, 0);
}

// OK with an output that cannot be written: the dialog stays open with the edit, the message
// names the reason once, and OK again writes into the folder then chosen.
TEST_F(OutputFolderTest, AFailedWriteKeepsTheDialogAndItsEditsUntilAnotherFolderTakesThem)
{
    ASSERT_TRUE(QDir().mkpath(path("out/GP1.txt")));   // a folder in its place
    QString contrastShown;
    inDialog = [](CKestrelDlg& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("contrast_5"))->setCurrentIndex(3);
    };
    afterFailedOk = [&](CKestrelDlg& dialog) {
        contrastShown = dialog.findChild<QComboBox*>(QStringLiteral("contrast_5"))->currentText();
    };
    onOther = [this](int offer) { return offer == 1 ? QString() : path("other"); };
    EXPECT_EQ(run(path("out")), kExitOk);
    ASSERT_EQ(offers.size(), 2) << "once per failed OK";
    EXPECT_TRUE(dialogOpenAtOffer[0]);
    EXPECT_TRUE(offers[0].startsWith(QStringLiteral("1 file not written into ") + path("out") + QStringLiteral(": ")))
        << offers[0].toStdString();
    EXPECT_TRUE(offers[0].contains(QStringLiteral("The 13 other files of the set are not put in without it: the "
                                                  "folder is as it was.")))
        << offers[0].toStdString();
    EXPECT_FALSE(QFile::exists(path("out/DSC_BG.bmp"))) << "nothing of the set in the folder that failed";
    EXPECT_EQ(contrastShown, QStringLiteral("03")) << "the edit is still in the dialog";
    EXPECT_EQ(okPresses, 2);
    EXPECT_TRUE(QFile::exists(path("other/GP1.txt")));
    EXPECT_TRUE(problems.isEmpty());
}

TEST(WriteFailureSummary, NamesEachReasonOnceWithItsCount)
{
    const QString out = QStringLiteral("OUT");
    std::vector<OutputFailure> denied;
    for (int i = 0; i < 22; ++i) {
        denied.push_back({"file" + std::to_string(i), "Operation not permitted"});
    }
    const struct {
        std::vector<OutputFailure> failures;
        std::size_t written;
        QStringList lines;   // the first lines of the summary
    } cases[] = {
        {denied, 0, {"22 files not written into OUT: Operation not permitted", "None were written."}},
        {{{"GP1.txt", "Is a directory"}},
         12,
         {"1 file not written into OUT: Is a directory",
          "The 12 other files of the set are not put in without it: the folder is as it was."}},
        {{{"a.bmp", "No space left on device"}, {"b.bmp", "Read-only file system"}, {"c.bmp", "No space left on device"}},
         1,
         {"2 files not written into OUT: No space left on device", "1 file not written into OUT: Read-only file system",
          "The 1 other file of the set is not put in without them: the folder is as it was."}},
    };
    for (const auto& c : cases) {
        const QStringList lines = writeFailureSummary(out, c.failures, c.written).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.mid(0, c.lines.size()), c.lines);
        EXPECT_EQ(lines.size(), c.lines.size() + 1) << "and the one line about the settings";
    }
}

}  // namespace
}  // namespace kestrel
