// The interactive run from the first choice to the written files, with every dialog answered
// by the test.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "app/commands.h"
#include "app/interactive.h"
#include "tests/support/menu_fixture.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            QFile file(QString::fromStdString(entry.path().string()));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
            files[entry.path().filename().string()] = file.readAll().toStdString();
        }
    }
    return files;
}

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Answers the run's dialogs and records what was asked.
class ScriptedUser {
public:
    QString designFile;                  // empty: cancels the file choice
    QString outputFolder;                // empty: cancels the folder choice
    const char* settingsButton = "okButton";

    int fileChoices = 0;
    int folderChoices = 0;
    QString folderStart;
    int settingsRuns = 0;
    QStringList problems;

    InteractivePrompts prompts()
    {
        InteractivePrompts p;
        p.chooseDesignFile = [this] {
            ++fileChoices;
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
            QTimer::singleShot(0, &dialog, [&dialog, button = settingsButton] {
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            });
            return dialog.exec();
        };
        p.showProblem = [this](const QString& text) { problems << text; };
        return p;
    }
};

class InteractiveRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = fs::path(temp.path().toStdString());
        fs::create_directories(root / "designs");
        fs::create_directories(root / "out");
        design = root / "designs" / "menu.psd";
        testing::writeMenuFixture(testing::menuFixture(), design);
    }

    QTemporaryDir temp;
    fs::path root;
    fs::path design;
    ScriptedUser user;
};

TEST_F(InteractiveRunTest, OkWritesTheSameFilesAsTheGenerateCommand)
{
    user.designFile = qpath(design);
    user.outputFolder = qpath(root / "out");
    EXPECT_EQ(runInteractiveSession({}, {}, user.prompts()), kExitOk);
    EXPECT_EQ(user.fileChoices, 1);
    EXPECT_EQ(user.folderChoices, 1);
    EXPECT_EQ(user.folderStart, qpath(root / "designs"));
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join('\n').toStdString();

    GenerateOptions generate;
    generate.designPath = design.string();
    generate.folderPath = (root / "by-command").string();
    generate.quiet = true;
    ASSERT_EQ(runGenerateCommand(generate), kExitOk);

    const auto interactive = folderContents(root / "out");
    const auto command = folderContents(root / "by-command");
    EXPECT_TRUE(interactive.count("GP1.txt") && interactive.count("GroupList.txt"));
    EXPECT_TRUE(interactive.count("DSC_BG.bmp") && interactive.count("DSC_SP.bmp"));
    EXPECT_EQ(interactive, command);
}

TEST_F(InteractiveRunTest, CancelledFileChoiceEndsQuietly)
{
    EXPECT_EQ(runInteractiveSession({}, {}, user.prompts()), kExitOk);
    EXPECT_EQ(user.fileChoices, 1);
    EXPECT_EQ(user.folderChoices, 0);
    EXPECT_EQ(user.settingsRuns, 0);
    EXPECT_TRUE(user.problems.isEmpty());
}

TEST_F(InteractiveRunTest, CancelledFolderChoiceWritesBesideTheDesign)
{
    user.designFile = qpath(design);
    EXPECT_EQ(runInteractiveSession({}, {}, user.prompts()), kExitOk);
    EXPECT_EQ(user.folderChoices, 1);
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(fs::exists(root / "designs" / "GP1.txt"));
    EXPECT_TRUE(fs::exists(root / "designs" / "DSC_BG.bmp"));
    EXPECT_TRUE(fs::is_empty(root / "out"));
}

TEST_F(InteractiveRunTest, CancelInTheSettingsDialogWritesNothing)
{
    user.settingsButton = "cancelButton";
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "out"), user.prompts()), kExitOk);
    EXPECT_EQ(user.settingsRuns, 1);
    EXPECT_TRUE(fs::is_empty(root / "out"));
    EXPECT_TRUE(user.problems.isEmpty());
}

TEST_F(InteractiveRunTest, ChoicesOnTheCommandLineAreNotAskedAgain)
{
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "new" / "folder"), user.prompts()),
              kExitOk);
    EXPECT_EQ(user.fileChoices, 0);
    EXPECT_EQ(user.folderChoices, 0);
    EXPECT_TRUE(fs::exists(root / "new" / "folder" / "GP1.txt")) << "a missing folder is made";

    user.outputFolder = qpath(root / "out");
    EXPECT_EQ(runInteractiveSession(qpath(design), {}, user.prompts()), kExitOk);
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
    ASSERT_FALSE(analyzeDesign(spec, unused, &reason));

    user.outputFolder = qpath(root / "out");
    EXPECT_EQ(runInteractiveSession(qpath(small), {}, user.prompts()), kExitDesignRefused);
    EXPECT_EQ(user.settingsRuns, 0);
    ASSERT_EQ(user.problems.size(), 1);
    // The same words as the command line: "DESIGN: reason".
    EXPECT_EQ(user.problems[0], qpath(small) + ": " + QString::fromStdString(reason));
    EXPECT_TRUE(fs::is_empty(root / "out"));
}

TEST_F(InteractiveRunTest, OutputsThatCannotBeWrittenAreListed)
{
    // A folder where GP1.txt should go: that one output cannot be written.
    fs::create_directories(root / "out" / "GP1.txt");
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "out"), user.prompts()),
              kExitOutputFailed);
    ASSERT_EQ(user.problems.size(), 1);
    EXPECT_TRUE(user.problems[0].contains("GP1.txt: not written: ")) << user.problems[0].toStdString();
    EXPECT_TRUE(fs::exists(root / "out" / "DSC_BG.bmp")) << "every other output is still written";

    // An output folder that cannot be made.
    user.problems.clear();
    std::ofstream(root / "plain-file") << "x";
    EXPECT_EQ(runInteractiveSession(qpath(design), qpath(root / "plain-file"), user.prompts()),
              kExitOutputFailed);
    ASSERT_EQ(user.problems.size(), 1);
    EXPECT_TRUE(user.problems[0].contains("the output folder cannot be made"));
}

}  // namespace
}  // namespace kestrel
