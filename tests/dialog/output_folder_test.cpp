// The output folder in the interactive run: checked before the dialog opens, and a write that
// fails at OK keeps the dialog and its edits and offers another folder.

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "app/gui/interactive.h"
#include "core/exit_status.h"
#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

class OutputFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeMenuFixture(testing::menuFixture(), design.toStdString());
    }

    QString path(const char* name) const { return kestrel::testing::qtPath(dir / name); }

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
            // The user gives up: the edits that could not be written are discarded.
            dialog.setDiscardQuestion([] { return true; });
            dialog.reject();
        }
    }

    int run(const QString& folder)
    {
        return runInteractiveSession(design, folder, prompts(), settings);
    }

    kestrel::testing::ScratchFolder dir;
    QString design = kestrel::testing::qtPath(dir / "menu.psd");
    QSettings settings{kestrel::testing::qtPath(dir / "kestrel.ini"), QSettings::IniFormat};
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

// OK on a nearly full disk that holds the set of an earlier OK (of a page with one button) and
// files of the user's: the new set does not fit, the message says so and that the folder is as
// it was, and it is: every file as it was, nothing of the new set, nothing left of the writing.
// (Written over in place, the earlier set would have become half of each.)
TEST_F(OutputFolderTest, AFailedOkOnAFullDiskLeavesTheFolderAsItWas)
{
    const std::filesystem::path out = path("out").toStdString();
    std::filesystem::create_directories(out);
    kestrel::testing::ScratchFolder mounts;
    std::string why;
    if (!mounts.mountTmpfs(out, 4 * 1024, false, why)) {
        GTEST_SKIP() << why;
    }
    testing::MenuFixture earlier = testing::menuFixture();
    earlier.buttonAreas = testing::keyColorLayer("Button areas", {{0, 150, 80, 190, 300}});
    testing::writeMenuFixture(earlier, design.toStdString());
    EXPECT_EQ(run(path("out")), kExitOk);
    ASSERT_TRUE(QFile::exists(path("out/btn1plusBG.bmp")));
    ASSERT_FALSE(QFile::exists(path("out/btn2plusBG.bmp")));
    testing::writeWholeFile(out / "notes.txt", "mine");
    // The user's other files fill the disk but for a few kilobytes.
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(out.c_str(), &disk), 0);
    const std::uintmax_t free = std::uintmax_t(disk.f_bavail) * disk.f_frsize;
    ASSERT_GT(free, std::uintmax_t(16 * 1024));
    testing::writeWholeFile(out / "filler.bin", std::string(std::size_t(free - 8 * 1024), 'x'));
    const auto state = [&out] {
        std::map<std::string, testing::FileState> files;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            files[entry.path().filename().string()] = testing::fileState(entry.path());
        }
        return files;
    };
    const auto before = state();

    testing::writeMenuFixture(testing::menuFixture(), design.toStdString());   // buttons 1, 2, N and M
    inDialog = [](CKestrelDlg& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("contrast_5"))->setCurrentIndex(3);
    };
    EXPECT_EQ(run(path("out")), kExitOutputFailed);
    ASSERT_GE(offers.size(), 1);
    EXPECT_TRUE(dialogOpenAtOffer[0]) << "asked with the dialog and its edit still open";
    EXPECT_TRUE(offers[0].contains(QStringLiteral("not written into ") + path("out") +
                                   QStringLiteral(": No space left on device")))
        << offers[0].toStdString();
    EXPECT_TRUE(offers[0].contains(QStringLiteral("the folder is as it was"))) << offers[0].toStdString();
    EXPECT_FALSE(QFile::exists(path("out/btn2plusBG.bmp"))) << "a file of the new set";
    EXPECT_TRUE(state() == before) << "the earlier set or the user's files changed, or something was left";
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
