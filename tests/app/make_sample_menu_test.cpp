// make_sample_menu, the tool that makes the example designs: its help and usage errors write no
// file, and a file name that looks like an option is written after "--".

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "tests/support/run_program.h"
#include "tests/support/files.h"

namespace {

using kestrel::testing::ProgramResult;
using kestrel::testing::RunOptions;

// Runs the built make_sample_menu as a process of its own and judges it by its exit status, its
// two output streams and what lies in its working folder. The first test walks a table of command
// lines that must leave that folder empty, whether they end with status 0 or 64. The second looks
// for the options in the help text, then lets the tool write a file named like an option and has
// the main program's `check` read it back.
TEST(MakeSampleMenu, HelpAndUsageErrorsWriteNothing)
{
    struct Case {
        QStringList arguments;
        int status;
        const char* out;   // how stdout starts ("" for nothing)
        const char* err;   // a line stderr holds ("" for nothing)
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "usage: make_sample_menu", ""},
        {{QStringLiteral("-h")}, 0, "usage: make_sample_menu", ""},
        {{QStringLiteral("--pal"), QStringLiteral("--help"), QStringLiteral("menu.psd")}, 0, "usage: make_sample_menu", ""},
        {{QStringLiteral("--bogus"), QStringLiteral("menu.psd")}, 64, "", "make_sample_menu: unknown option '--bogus'"},
        {{QStringLiteral("-x")}, 64, "", "make_sample_menu: unknown option '-x'"},
        {{}, 64, "", "usage: make_sample_menu"},
        {{QStringLiteral("--mistakes"), QStringLiteral("--pal"), QStringLiteral("menu.psd")}, 64, "", "usage: make_sample_menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // A new folder for each case, so a file left behind by one case cannot fail the next.
        kestrel::testing::ScratchFolder dir;
        RunOptions options;
        options.workingFolder = dir.path().string();
        const ProgramResult run =
            kestrel::testing::runProgram(kestrel::testing::builtProgram("make_sample_menu"), c.arguments, options);
        EXPECT_EQ(run.status, c.status) << kestrel::testing::describe(run);
        EXPECT_TRUE(run.outText().startsWith(QString::fromLatin1(c.out))) << run.out;
        // Every string starts with the empty one, so the check above holds for any output when the
        // entry is "". Silence has to be asserted on its own; the same goes for stderr below.
        if (*c.out == 0) {
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
        EXPECT_TRUE(run.errText().contains(QString::fromLatin1(c.err))) << run.err;
        if (*c.err == 0) {
            EXPECT_TRUE(run.err.empty()) << run.err;
        }
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "a file was written: "
                                                << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
    }
}

// The help names every option; "--" lets a file be named like one, and that file is a design.
TEST(MakeSampleMenu, HelpNamesEveryOptionAndDoubleDashEndsThem)
{
    const ProgramResult help =
        kestrel::testing::runProgram(kestrel::testing::builtProgram("make_sample_menu"), QStringList{QStringLiteral("--help")});
    for (const char* option : {"--mistakes", "--pal", "--wide", "-h, --help", "OUTPUT.psd", "PNG_FOLDER"}) {
        EXPECT_TRUE(help.outText().contains(QString::fromLatin1(option))) << option;
    }

    kestrel::testing::ScratchFolder dir;
    RunOptions options;
    options.workingFolder = dir.path().string();
    // Status 0 alone would not prove the point, since `--help` taken as an option ends with 0 too.
    // The run of `check` below does: it finds a design of that name only if this run wrote one.
    const ProgramResult made = kestrel::testing::runProgram(
        kestrel::testing::builtProgram("make_sample_menu"), QStringList{QStringLiteral("--"), QStringLiteral("--help")}, options);
    ASSERT_EQ(made.status, 0) << kestrel::testing::describe(made);
    // The same options, hence the same working folder, where the relative name `--help` leads to
    // the file just made.
    const ProgramResult check = kestrel::testing::runProgram(
        kestrel::testing::builtProgram(), QStringList{QStringLiteral("check"), QStringLiteral("--"), QStringLiteral("--help")},
        options);
    EXPECT_EQ(check.status, 0) << kestrel::testing::describe(check);
    EXPECT_TRUE(check.outText().startsWith(QStringLiteral("--help: no findings"))) << check.out;
}

}  // namespace
