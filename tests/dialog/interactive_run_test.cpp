// The interactive run from the first choice to the written files, with every dialog answered
// by the test.

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "app/commands.h"
#include "app/gui/interactive.h"
#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

using testing::folderContents;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Answers the run's dialogs and records what was asked.
class ScriptedUser {
public:
    QString designFile;                  // empty: cancels the file choice
    QString outputFolder;                // empty: cancels the folder choice
    // This is the object name of the button to press, not its caption.
    const char* settingsButton = "okButton";

    // Runs in the settings dialog before the button is pressed.
    std::function<void(CKestrelDlg&)> inSettings;

    int fileChoices = 0;
    QString fileStart;
    int folderChoices = 0;
    QString folderStart;
    int settingsRuns = 0;
    QStringList problems;

    // The callbacks hold a pointer to this object, so it must outlive the run. They read the
    // answers when they are called, which lets a test change a field between runs.
    InteractivePrompts prompts()
    {
        InteractivePrompts p;
        p.chooseDesignFile = [this](const QString& start) {
            ++fileChoices;
            fileStart = start;
            return designFile;
        };
        p.chooseOutputFolder = [this](const QString& start) {
            ++folderChoices;
            folderStart = start;
            return outputFolder;
        };
        p.runSettings = [this](CKestrelDlg& dialog) {
            ++settingsRuns;
            // Pressed once the dialog's modal loop runs.
            QTimer::singleShot(0, &dialog, [this, &dialog, button = settingsButton] {
                if (inSettings) {
                    inSettings(dialog);
                }
                // This click is what ends exec() below; inSettings has run by then, so its changes
                // are in the dialog when OK or Cancel acts.
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            });
            return dialog.exec();
        };
        // Problems add up over several runs of one test; a test that checks the count after a
        // second run clears the list first.
        p.showProblem = [this](const QString& text) { problems << text; };
        return p;
    }
};

class InteractiveRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temp.path();
        fs::create_directories(root / "designs");
        fs::create_directories(root / "out");
        design = root / "designs" / "menu.psd";
        testing::writeMenuFixture(testing::menuFixture(), design);
    }

    // An empty path means that nothing was given on the command line, so the run asks the scripted
    // user for it.
    int run(const QString& designPath, const QString& folder)
    {
        return runInteractiveSession(designPath, folder, user.prompts(), settings);
    }

    testing::ScratchFolder temp;
    fs::path root;
    fs::path design;
    ScriptedUser user;
    // What the runs remember, in the test's own folder.
    QSettings settings{testing::qtPath(temp / "kestrel.ini"), QSettings::IniFormat};
};

// `kestrel generate` run as a program of its own, without a display: its bitmaps must not
// depend on the screen any more than the interactive run's.
void generateWithTheProgram(const fs::path& design, const fs::path& folder)
{
    // A failed assertion here leaves only this helper, not the calling test, which then goes on to
    // compare the folders.
    const testing::ProgramResult run = testing::runProgram(
        testing::builtProgram(), {"generate", "--quiet", design.string(), folder.string()});
    ASSERT_EQ(run.status, kExitOk) << testing::describe(run);
}

TEST_F(InteractiveRunTest, OkWritesTheSameFilesAsTheGenerateCommand)
{
    user.designFile = qpath(design);
    user.outputFolder = qpath(root / "out");
    EXPECT_EQ(run({}, {}), kExitOk);
    EXPECT_EQ(user.fileChoices, 1);
    EXPECT_EQ(user.folderChoices, 1);
    // With nothing remembered yet, the folder choice starts in the folder of the design just
    // chosen.
    EXPECT_EQ(user.folderStart, qpath(root / "designs"));
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join('\n').toStdString();

    generateWithTheProgram(design, root / "by-command");
    const auto interactive = folderContents(root / "out");
    const auto command = folderContents(root / "by-command");
    EXPECT_TRUE(interactive.count("GP1.txt") && interactive.count("GroupList.txt"));
    EXPECT_TRUE(interactive.count("DSC_BG.bmp") && interactive.count("DSC_SP.bmp"));
    // Equal sizes, together with every file of the command found in the interactive result, mean
    // that both runs wrote the same set of names.
    ASSERT_EQ(interactive.size(), command.size());
    for (const auto& [name, bytes] : command) {
        // The count check comes first because at() throws for a missing name, which would end the
        // test before the other files are compared.
        EXPECT_TRUE(interactive.count(name) && interactive.at(name) == bytes) << name << " differs";
    }
}

// Apply writes the set with the dialog open; Cancel then asks nothing and writes nothing more,
// and an OK after an Apply writes what one OK writes (the thumbnails fitted once).
TEST_F(InteractiveRunTest, ApplyWritesTheSetAndTheDialogStays)
{
    // A thumbnail area 121 columns wide: fitted twice, it would move up a row.
    testing::MenuFixture fixture = testing::menuFixture();
    fixture.thumbnailAreas = testing::keyColorLayer("Thumbnail areas", {{1, 240, 340, 301, 462}});
    testing::writeMenuFixture(fixture, design);
    generateWithTheProgram(design, root / "by-command");
    const auto command = folderContents(root / "by-command");
    for (const char* last : {"cancelButton", "okButton"}) {
        SCOPED_TRACE(last);
        fs::remove_all(root / "out");
        bool stayed = false;
        std::map<std::string, std::string> applied;
        user.inSettings = [&](CKestrelDlg& dialog) {
            // The set is written twice, as another Apply after an edit would.
            dialog.findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
            stayed = dialog.isVisible();
            applied = folderContents(root / "out");
            dialog.setDiscardQuestion([] {
                ADD_FAILURE() << "asked after every edit was written";
                return false;
            });
        };
        user.settingsButton = last;
        EXPECT_EQ(run(qpath(design), qpath(root / "out")), kExitOk);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join('\n').toStdString();
        ASSERT_EQ(applied.size(), command.size());
        const auto written = folderContents(root / "out");
        ASSERT_EQ(written.size(), command.size());
        for (const auto& [name, bytes] : command) {
            EXPECT_TRUE(applied.count(name) && applied.at(name) == bytes) << name << " differs after Apply";
            EXPECT_TRUE(written.count(name) && written.at(name) == bytes) << name << " differs at the end";
        }
    }
}

TEST_F(InteractiveRunTest, CancelledFileChoiceEndsQuietly)
{
    // The scripted user's designFile is still empty, which is how a cancelled file choice looks to
    // the run. Cancelling is a normal end, hence the exit code for success.
    EXPECT_EQ(run({}, {}), kExitOk);
    EXPECT_EQ(user.fileChoices, 1);
    EXPECT_EQ(user.folderChoices, 0);
    EXPECT_EQ(user.settingsRuns, 0);
    EXPECT_TRUE(user.problems.isEmpty());
}

TEST_F(InteractiveRunTest, CancelledFolderChoiceWritesBesideTheDesign)
{
    user.designFile = qpath(design);
    // Here outputFolder is the empty one, so the folder choice counts as cancelled, yet the run
    // goes on to the settings dialog and writes its files.
    EXPECT_EQ(run({}, {}), kExitOk);
    EXPECT_EQ(user.folderChoices, 1);
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(fs::exists(root / "designs" / "GP1.txt"));
    EXPECT_TRUE(fs::exists(root / "designs" / "DSC_BG.bmp"));
    EXPECT_TRUE(fs::is_empty(root / "out"));
}

TEST_F(InteractiveRunTest, CancelInTheSettingsDialogWritesNothing)
{
    user.settingsButton = "cancelButton";
    // The output folder is known and the design is accepted, so only the Cancel button can be what
    // keeps the folder empty.
    EXPECT_EQ(run(qpath(design), qpath(root / "out")), kExitOk);
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(fs::is_empty(root / "out"));
    EXPECT_TRUE(user.problems.isEmpty());
}

TEST_F(InteractiveRunTest, ChoicesOnTheCommandLineAreNotAskedAgain)
{
    // Neither "new" nor "folder" exists yet, so both levels have to be made.
    EXPECT_EQ(run(qpath(design), qpath(root / "new" / "folder")),
              kExitOk);
    EXPECT_EQ(user.fileChoices, 0);
    EXPECT_EQ(user.folderChoices, 0);
    EXPECT_TRUE(fs::exists(root / "new" / "folder" / "GP1.txt")) << "a missing folder is made";

    user.outputFolder = qpath(root / "out");
    // Only the design is given this time, so the folder alone is asked for.
    EXPECT_EQ(run(qpath(design), {}), kExitOk);
    EXPECT_EQ(user.fileChoices, 0);
    EXPECT_EQ(user.folderChoices, 1);
    EXPECT_TRUE(fs::exists(root / "out" / "GP1.txt"));
}

TEST_F(InteractiveRunTest, RefusedDesignShowsTheReasonAndNeverOpensTheDialog)
{
    const fs::path small = root / "designs" / "small.psd";
    testing::writeMenuFixture(testing::menuFixture(640, 480), small);
    MenuDesign unused;
    std::string reason;
    FileSpec spec;
    pathToFileSpec(small.string(), spec);
    // The design is analysed directly first to get the expected reason, so the test does not
    // repeat its wording and stays valid when the text changes.
    ASSERT_FALSE(analyzeDesign(spec, unused, &reason));

    // A real folder is offered so that the check for an empty "out" at the end would notice files
    // written despite the refusal.
    user.outputFolder = qpath(root / "out");
    EXPECT_EQ(run(qpath(small), {}), kExitDesignRefused);
    EXPECT_EQ(user.settingsRuns, 0);
    ASSERT_EQ(user.problems.size(), 1);
    // The same words as the command line: "DESIGN: reason".
    EXPECT_EQ(user.problems[0], qpath(small) + ": " + QString::fromStdString(reason));
    EXPECT_TRUE(fs::is_empty(root / "out"));
}

// OK records the design's standard and aspect beside the assets, as generate does, and the disc
// of that folder is authored at that aspect.
TEST_F(InteractiveRunTest, OkKeepsTheDesignsAspectForTheDisc)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path example = fs::path(source) / "examples/sample-menu-pal-wide.psd";
    ASSERT_EQ(run(qpath(example), qpath(root / "ok")), kExitOk);
    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    const auto written = folderContents(root / "ok");
    ASSERT_TRUE(written.count("KestrelFormat.txt"));
    EXPECT_EQ(written.at("KestrelFormat.txt"), "kestrel-format 1\nstandard PAL\naspect 16:9\n");

    const testing::ProgramResult generate = testing::runProgram(
        testing::builtProgram(), {QStringLiteral("generate"), QStringLiteral("--quiet"), qpath(example), qpath(root / "generated")});
    ASSERT_EQ(generate.status, 0) << testing::describe(generate);
    EXPECT_TRUE(written == folderContents(root / "generated")) << "OK and generate write the same set";

    for (const auto& [aspect, expected] : {std::pair{QString(), "aspect=\"16:9\""}, std::pair{QStringLiteral("4:3"), "aspect=\"4:3\""}}) {
        SCOPED_TRACE(aspect.isEmpty() ? std::string("the folder's own aspect") : "--aspect " + aspect.toStdString());
        const fs::path disc = root / (aspect.isEmpty() ? "disc" : "disc-4x3");
        QStringList arguments{QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"), qpath(root / "ok"),
                              qpath(disc), QStringLiteral("--placeholder-titles")};
        if (!aspect.isEmpty()) {
            arguments << QStringLiteral("--aspect") << aspect;
        }
        const testing::ProgramResult dvd = testing::runProgram(testing::builtProgram(), arguments);
        ASSERT_EQ(dvd.status, 0) << testing::describe(dvd);
        const std::string text = testing::readWholeFile(disc / "kit/dvdauthor.xml");
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}

TEST_F(InteractiveRunTest, OutputsThatCannotBeWrittenAreListed)
{
    // A folder where GP1.txt should go: that one output cannot be written.
    fs::create_directories(root / "out" / "GP1.txt");
    EXPECT_EQ(run(qpath(design), qpath(root / "out")),
              kExitOutputFailed);
    ASSERT_EQ(user.problems.size(), 1);
    EXPECT_TRUE(user.problems[0].contains("GP1.txt: not written: ")) << user.problems[0].toStdString();
    EXPECT_TRUE(user.problems[0].contains(": left as it was: the 13 other files of the set are not put in"))
        << user.problems[0].toStdString();
    EXPECT_FALSE(fs::exists(root / "out" / "DSC_BG.bmp")) << "no other file of the set is put in without it";

    // An output folder that cannot be made.
    user.problems.clear();
    std::ofstream(root / "plain-file") << "x";
    EXPECT_EQ(run(qpath(design), qpath(root / "plain-file")),
              kExitOutputFailed);
    ASSERT_EQ(user.problems.size(), 1);
    EXPECT_TRUE(user.problems[0].contains("the output folder cannot be made"));
}

TEST_F(InteractiveRunTest, TheChoicesOpenWhereTheLastRunLeftThem)
{
    // A fresh start: the file choice opens anywhere, the folder choice beside the design.
    fs::create_directories(root / "elsewhere");
    user.designFile = qpath(design);
    user.outputFolder = qpath(root / "elsewhere");
    user.settingsButton = "cancelButton";
    EXPECT_EQ(run({}, {}), kExitOk);
    // The settings file is new, so there is no folder to offer and the start is empty.
    EXPECT_EQ(user.fileStart, QString());
    EXPECT_EQ(user.folderStart, qpath(root / "designs"));

    // The next run, as a new program: both open where the last choices were.
    ScriptedUser next;
    next.designFile = qpath(design);
    next.outputFolder = qpath(root / "out");
    next.settingsButton = "cancelButton";
    // Replacing the whole user also resets its counters and recorded start folders, so the checks
    // below see only the second run.
    user = next;
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    // Writes the first run's values to the ini file, which the second QSettings object names too;
    // that object plays the part of the restarted program.
    settings.sync();
    EXPECT_EQ(runInteractiveSession({}, {}, user.prompts(), reread), kExitOk);
    EXPECT_EQ(user.fileStart, qpath(root / "designs"));
    // The first run ended with Cancel in the settings dialog, and its folder is offered all the
    // same: choices are remembered when made, not only when files are written.
    EXPECT_EQ(user.folderStart, qpath(root / "elsewhere"));
    reread.sync();

    // A design given on the command line counts too; a remembered folder that is gone is not
    // offered again.
    fs::create_directories(root / "more");
    const fs::path other = root / "more" / "other.psd";
    testing::writeMenuFixture(testing::menuFixture(), other);
    // The second run chose this folder, so it is the remembered one. Once it is gone, the next
    // folder choice must fall back to the design's own folder, "more".
    fs::remove_all(root / "out");
    QSettings third(settings.fileName(), QSettings::IniFormat);
    EXPECT_EQ(runInteractiveSession(qpath(other), {}, user.prompts(), third), kExitOk);
    EXPECT_EQ(user.folderStart, qpath(root / "more"));
    // The design is asked for again, and the choice opens in "more": the path given on the command
    // line has replaced "designs" from the earlier file choice.
    EXPECT_EQ(runInteractiveSession({}, {}, user.prompts(), third), kExitOk);
    EXPECT_EQ(user.fileStart, qpath(root / "more"));
}

TEST_F(InteractiveRunTest, CustomColoursAndTheDialogPositionAreKept)
{
    const QColor kept(0x12, 0x34, 0x56);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // x stays at the screen's left edge because the test screen may have no width to spare beside
    // the dialog; only y is moved, by 25.
    const QPoint place = available.topLeft() + QPoint(0, 25);
    user.settingsButton = "cancelButton";
    user.inSettings = [&](CKestrelDlg& dialog) {
        // Qt keeps the custom colours for the whole process, not per dialog, so setting one here
        // has the same effect as a user storing it in the picker.
        QColorDialog::setCustomColor(5, kept);   // as the colour picker does
        dialog.move(place);
    };
    // Cancel is pressed in this run, so colours and position have to be kept without OK.
    EXPECT_EQ(run(qpath(design), qpath(root / "out")), kExitOk);

    // A new program starts with its own custom colours and places the dialog itself.
    QColorDialog::setCustomColor(5, Qt::white);
    QColor offered;
    QPoint shownAt;
    user.inSettings = [&](CKestrelDlg& dialog) {
        // Both values are read while the dialog is open, which shows that they were restored
        // before the user could see it.
        offered = QColorDialog::customColor(5);
        shownAt = dialog.pos();
    };
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    settings.sync();
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "out"), user.prompts(), reread), kExitOk);
    EXPECT_EQ(offered, kept);
    EXPECT_EQ(shownAt, place);
    // Puts the shared colour slot back to white so that later tests in this process do not find
    // the kept colour.
    QColorDialog::setCustomColor(5, Qt::white);
}

TEST_F(InteractiveRunTest, NothingOfTheDesignIsRemembered)
{
    // The first run changes a contrast and a text size and writes its files.
    user.inSettings = [](CKestrelDlg& dialog) {
        auto* contrast = dialog.findChild<QComboBox*>(QStringLiteral("contrast_0"));
        // The last item is taken as the new value: contrast 15 here, and size 24 below.
        contrast->setCurrentIndex(contrast->count() - 1);
        auto* size = dialog.findChild<QComboBox*>(QStringLiteral("mainSizeCombo"));
        size->setCurrentIndex(size->count() - 1);
        // The size list needs this extra signal because setCurrentIndex does not emit activated,
        // which stands for a choice made by the user.
        emit size->activated(size->count() - 1);
    };
    EXPECT_EQ(run(qpath(design), qpath(root / "out")), kExitOk);

    // The next run on the same design shows the design's own analysis again.
    MenuDesign analysed;
    // The expected values come from a fresh analysis of the same file, not from fixed numbers, so
    // the test follows the fixture if its design changes.
    ASSERT_TRUE(analyzeDesign(FileSpec{design.string()}, analysed, nullptr));
    QString contrastShown;
    QString sizeShown;
    user.inSettings = [&](CKestrelDlg& dialog) {
        // Read before Cancel is pressed, these are the texts the dialog opened with.
        contrastShown = dialog.findChild<QComboBox*>(QStringLiteral("contrast_0"))->currentText();
        sizeShown = dialog.findChild<QComboBox*>(QStringLiteral("mainSizeCombo"))->currentText();
    };
    user.settingsButton = "cancelButton";
    settings.sync();
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "out"), user.prompts(), reread), kExitOk);
    // The contrast items have two digits with a leading zero, so a contrast of 7 is shown as "07".
    EXPECT_EQ(contrastShown, QStringLiteral("%1").arg(analysed.stateContrast[0][0], 2, 10, QLatin1Char('0')));
    EXPECT_EQ(sizeShown, QString::number(analysed.mainFontSize));
    QStringList keys = reread.allKeys();
    keys.sort();
    // The full list of keys is compared, so any further value that gets stored makes this fail,
    // even one unrelated to the design. The names are in alphabetical order to match the sorted
    // keys.
    EXPECT_EQ(keys, (QStringList{"customColors", "designFolder", "dialogPosition", "outputFolder"}));
}

}  // namespace
}  // namespace kestrel
