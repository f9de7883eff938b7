// The interactive run of the real program on a virtual X server, every window answered with the
// Return key as a user would: what it tells on stderr, its exit status and the files it writes.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_display.h"

namespace {

using kestrel::testing::menuFixture;
using kestrel::testing::ProgramResult;
using kestrel::testing::RunningProgram;
using kestrel::testing::RunOptions;

// How long the slowest build (sanitizers) may take for one window or one run.
constexpr int kWindowMs = 30000;
constexpr int kRunMs = 120000;

using kestrel::testing::VirtualDisplay;
using kestrel::testing::visibleWindows;
using kestrel::testing::waitForWindows;
using kestrel::testing::xdotool;

struct WindowRun {
    bool finished = false;
    int status = -1;
    QString err;
    int windowsAnswered = 0;
    std::string log;   // what was pressed when, for a failure's message
};

class InteractiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(scratch_.path()).mkpath(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir(scratch_.path()).mkpath(QStringLiteral("config")));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(display_.problem().empty()) << display_.problem();
        ASSERT_TRUE(xdotool(display_.name(), {QStringLiteral("version")}).ran)
            << "xdotool is missing; scripts/setup.sh installs it";
    }

    QString path(const QString& name) const { return kestrel::testing::qtPath(scratch_ / name.toStdString()); }
    static std::filesystem::path binary() { return kestrel::testing::builtProgram(); }

    // Runs kestrel on the virtual display and presses Return in every window whose title ends
    // in "Kestrel" (the settings dialog: OK; a message: its default button; the folder choice:
    // the folder it shows) until the program ends.
    WindowRun runAnswering(const QStringList& arguments)
    {
        RunningProgram kestrel(binary(), arguments, display_.on(path("runtime"), path("config")));
        WindowRun run;
        if (!kestrel.result().started) {
            return run;   // told as a failure by the runner
        }

        QString answered;   // the window last answered, until it is gone
        QElapsedTimer sinceAnswer;
        QElapsedTimer total;
        total.start();
        while (!kestrel.waitForEnd(std::chrono::milliseconds(200)) && total.elapsed() < kRunMs) {
            const QStringList windows = visibleWindows(display_.name(), QStringLiteral("Kestrel$"));
            if (windows.isEmpty()) {
                continue;
            }
            // A new window first. A window that took the key goes away, though only once the
            // program gets back to its event loop (writing the files comes first); one that is
            // still there after a while did not take it and is pressed again.
            QString window;
            for (const QString& candidate : windows) {
                if (candidate != answered) {
                    window = candidate;
                    break;
                }
            }
            if (window.isEmpty()) {
                if (sinceAnswer.elapsed() < kWindowMs / 3) {
                    continue;
                }
                window = answered;
            }
            xdotool(display_.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
            xdotool(display_.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                      QStringLiteral("Return")});
            if (window != answered) {
                ++run.windowsAnswered;
            }
            run.log += std::to_string(total.elapsed()) + " ms: Return in window " +
                       window.toStdString() + " of " + std::to_string(windows.size()) + "; ";
            answered = window;
            sinceAnswer.start();
        }
        if (!kestrel.ended()) {
            kestrel.stop(SIGKILL, std::chrono::seconds(5));
            ADD_FAILURE() << "kestrel did not end";
            return run;
        }
        run.log += std::to_string(total.elapsed()) + " ms: ended";
        run.finished = kestrel.result().exited;
        run.status = kestrel.result().status;
        run.err = kestrel.result().errText();
        return run;
    }

    static std::map<std::string, std::string> folderContents(const QString& folder)
    {
        return kestrel::testing::folderContents(folder.toStdString());
    }

    kestrel::testing::ScratchFolder scratch_;
    VirtualDisplay display_;
};

TEST_F(InteractiveWindow, OkWithTheDefaultSettingsWritesWhatGenerateWrites)
{
    const QString design = path(QStringLiteral("menu.psd"));
    kestrel::testing::writeMenuFixture(menuFixture(), design.toStdString());
    const WindowRun run = runAnswering({design, path(QStringLiteral("out"))});
    SCOPED_TRACE(run.log);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.windowsAnswered, 1) << "the settings dialog only";

    const kestrel::testing::ProgramResult generate = kestrel::testing::runProgram(
        kestrel::testing::builtProgram(),
        {QStringLiteral("generate"), QStringLiteral("--quiet"), design, path(QStringLiteral("by-command"))});
    ASSERT_EQ(generate.status, 0) << kestrel::testing::describe(generate);
    const auto interactive = folderContents(path(QStringLiteral("out")));
    const auto command = folderContents(path(QStringLiteral("by-command")));
    EXPECT_EQ(interactive.size(), 14u);
    EXPECT_TRUE(interactive.count("KestrelFormat.txt"));
    ASSERT_EQ(interactive.size(), command.size());
    for (const auto& [name, bytes] : command) {
        EXPECT_TRUE(interactive.count(name) && interactive.at(name) == bytes) << name << " differs";
    }

    // Remembered under the application's name for the next run.
    const QSettings settings(path(QStringLiteral("config/Kestrel/Kestrel.conf")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("designFolder")).toString(), QFileInfo(design).absolutePath());
    EXPECT_EQ(settings.value(QStringLiteral("outputFolder")).toString(), path(QStringLiteral("out")));
    EXPECT_TRUE(settings.contains(QStringLiteral("dialogPosition")));
}

TEST_F(InteractiveWindow, RefusedDesignIsToldOnStderrAndInAMessage)
{
    const QString design = path(QStringLiteral("small.psd"));
    kestrel::testing::writeMenuFixture(menuFixture(640, 480), design.toStdString());
    const WindowRun run = runAnswering({design, path(QStringLiteral("out"))});
    SCOPED_TRACE(run.log);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.windowsAnswered, 1) << "the message";
    EXPECT_TRUE(run.err.split(QLatin1Char('\n')).contains(
        design + QStringLiteral(": the picture is 640 × 480 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
}

// A design that cannot be opened, in a run without a terminal (from the desktop: the test's
// pipes are no terminal either): the line on stderr as ever, and a message box that says it too.
TEST_F(InteractiveWindow, ADesignThatCannotBeOpenedIsToldInAMessageWithoutATerminal)
{
    QFile notes(path(QStringLiteral("notes.psd")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("plain text, not a picture");
    notes.close();
    const struct {
        const char* what;
        QString design;
        int status;
        QString line;   // how stderr starts
    } cases[] = {
        {"a design that is not there", path(QStringLiteral("absent.psd")), 64,
         QStringLiteral("kestrel: '%1': no such file, and no command of that name\n").arg(path(QStringLiteral("absent.psd")))},
        {"a file that is no design", path(QStringLiteral("notes.psd")), 2, path(QStringLiteral("notes.psd")) + QStringLiteral(": ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowRun run = runAnswering({c.design, path(QStringLiteral("out"))});
        SCOPED_TRACE(run.log);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.windowsAnswered, 1) << "the message";
        EXPECT_TRUE(run.err.startsWith(c.line)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    }
}

// A write that fails at OK keeps the dialog and the edits: the message offers another folder
// (the folder choice opens at the design's folder), and the outputs go there; the folder that
// failed gets none of them.
TEST_F(InteractiveWindow, AWriteThatFailsAtOkIsToldAndSucceedsIntoAnotherFolder)
{
    const QString design = path(QStringLiteral("menu.psd"));
    kestrel::testing::writeMenuFixture(menuFixture(), design.toStdString());
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/GP1.txt")));   // a folder in its place
    const WindowRun run = runAnswering({design, out});
    SCOPED_TRACE(run.log);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The settings dialog, the message, the folder choice (the dialog, under the other two, may
    // be pressed again while they come and go).
    EXPECT_GE(run.windowsAnswered, 3);
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int notWritten = 0;
    for (const QString& line : lines) {
        notWritten += line.startsWith(out + QStringLiteral("/GP1.txt: not written: ")) ? 1 : 0;
    }
    EXPECT_EQ(notWritten, 1) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/DSC_BG.bmp"))) << "no half set in the folder that failed";
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("GP1.txt"))).isFile()) << "written into the other folder";
}

// A design with findings on the screens users have: the whole dialog on the screen, the findings
// inside it (no other window), and the title naming the design.
struct ScreenCase {
    int width;
    int height;
    const char* fontDpi;   // "" for the default fonts
};

class DialogOnScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DialogOnScreens, TheDialogAndItsFindingsFitTheScreen)
{
    const ScreenCase c = GetParam();
    kestrel::testing::ScratchFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(kestrel::testing::qtPath(dir / "runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VirtualDisplay display(QStringLiteral("%1x%2x24").arg(c.width).arg(c.height));
    ASSERT_TRUE(display.problem().empty()) << display.problem();

    RunOptions options = display.on(kestrel::testing::qtPath(dir / "runtime"), kestrel::testing::qtPath(dir / "config"));
    if (*c.fontDpi != 0) {
        options.environment["QT_FONT_DPI"] = c.fontDpi;
    }
    const QString design =
        qEnvironmentVariable("KESTREL_SOURCE_DIR") + QStringLiteral("/examples/menu-with-mistakes.psd");
    RunningProgram kestrel(kestrel::testing::builtProgram(), {design, kestrel::testing::qtPath(dir / "out")}, options);
    ASSERT_TRUE(kestrel.result().started);

    waitForWindows(display.name(), QStringLiteral("."), kWindowMs);
    QThread::msleep(500);   // anything else the run would show comes with the dialog
    const QStringList windows = visibleWindows(display.name(), QStringLiteral("."));
    ASSERT_EQ(windows.size(), 1) << "one window: the dialog with its findings";
    EXPECT_EQ(xdotool(display.name(), {QStringLiteral("getwindowname"), windows[0]}).out.trimmed(),
              QStringLiteral("menu-with-mistakes.psd \u2014 Kestrel"));
    std::map<QString, int> geometry;
    for (const QString& line :
         xdotool(display.name(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windows[0]})
             .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2) {
            geometry[pair[0]] = pair[1].toInt();
        }
    }
    SCOPED_TRACE("window at " + std::to_string(geometry["X"]) + "," + std::to_string(geometry["Y"]) +
                 ", " + std::to_string(geometry["WIDTH"]) + " x " + std::to_string(geometry["HEIGHT"]));
    EXPECT_GE(geometry["X"], 0);
    EXPECT_GE(geometry["Y"], 0);
    EXPECT_LE(geometry["X"] + geometry["WIDTH"], c.width);
    EXPECT_LE(geometry["Y"] + geometry["HEIGHT"], c.height);

    xdotool(display.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows[0]});
    xdotool(display.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    if (!kestrel.waitForEnd(std::chrono::milliseconds(kWindowMs))) {
        FAIL() << "kestrel did not end on Escape";
    }
    EXPECT_EQ(kestrel.result().status, 0) << kestrel.result().err;
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogOnScreens,
                         ::testing::Values(ScreenCase{1280, 800, ""}, ScreenCase{1366, 768, "144"},
                                           ScreenCase{1920, 1080, ""}),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height) +
                                    (*param.param.fontDpi != 0 ? "_fonts150" : "");
                         });

// The television view in the real program's window against the screen `kestrel dvd --kit-only`
// writes for the same design with the first button chosen: the same pixels, every one of them,
// though the view has the keyboard focus (its ring is drawn in the margin around the picture).
TEST_F(InteractiveWindow, TelevisionViewShowsWhatTheDiscsScreenShows)
{
    const QString design = qEnvironmentVariable("KESTREL_SOURCE_DIR") + QStringLiteral("/examples/sample-menu.psd");
    QFile title(path(QStringLiteral("title.mpg")));
    ASSERT_TRUE(title.open(QIODevice::WriteOnly));
    title.close();
    QStringList arguments{QStringLiteral("dvd"), design, path(QStringLiteral("kit")), QStringLiteral("--kit-only"),
                          QStringLiteral("--quiet")};
    for (int button = 1; button <= 4; ++button) {   // the example's numbered buttons
        arguments << QStringLiteral("--title") << QStringLiteral("1:%1=%2").arg(button).arg(title.fileName());
    }
    RunOptions headless;
    headless.timeout = std::chrono::seconds(kRunMs / 1000);
    const ProgramResult dvd = kestrel::testing::runProgram(binary(), arguments, headless);
    ASSERT_EQ(dvd.status, 0) << kestrel::testing::describe(dvd);
    const QImage screen = QImage(path(QStringLiteral("kit/screens/page1-select.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), QSize(720, 480));

    RunningProgram kestrel(binary(), {design, path(QStringLiteral("out"))},
                           display_.on(path("runtime"), path("config")));
    ASSERT_TRUE(kestrel.result().started);
    const QString window = waitForWindows(display_.name(), QStringLiteral("Kestrel$"), kWindowMs).value(0);
    ASSERT_FALSE(window.isEmpty()) << "no dialog";
    xdotool(display_.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool(display_.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+t")});
    QThread::msleep(1000);   // the switch clicks a moment after its mnemonic, then the view paints

    RunOptions importing;
    importing.environment["DISPLAY"] = display_.name().toStdString();
    importing.timeout = std::chrono::seconds(kWindowMs / 1000);
    const ProgramResult import = kestrel::testing::runProgram(
        "import", {QStringLiteral("-window"), window, QStringLiteral("png:-")}, importing);
    ASSERT_TRUE(import.exited) << "ImageMagick's import is missing; scripts/setup.sh installs it";
    const QByteArray png(import.out.data(), qsizetype(import.out.size()));
    const QImage shown = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    const int margin = 3;   // the television view's focus margin (TelevisionView::kFocusMargin)
    ASSERT_GE(shown.width(), 720 + 2 * margin);
    ASSERT_GE(shown.height(), 480 + 2 * margin);
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 720; ++x) {
            differing += shown.pixel(margin + x, margin + y) != screen.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from screens/page1-select.png";

    xdotool(display_.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    if (!kestrel.waitForEnd(std::chrono::milliseconds(kWindowMs))) {
        FAIL() << "kestrel did not end on Escape";
    }
    EXPECT_EQ(kestrel.result().status, 0) << kestrel.result().err;
}

}  // namespace
