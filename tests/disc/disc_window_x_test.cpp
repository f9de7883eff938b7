// `kestrel disc` on a virtual X server, driven with the keys a user presses: Ctrl+B builds the
// disc `kestrel dvd` builds from the same project (the same dvdauthor.xml), and Esc during a
// conversion stops the build as Ctrl-C does, the previous disc kept as it was; a film dragged
// from another program and dropped on a button of the television view is that button's; a
// .kdisc given to kestrel (as the desktop opens one) opens in the window, whose Play hands the
// disc to the desktop's opener (xdg-open, replaced here by one that notes what it is given).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/dvd/disc_test_support.h"
#include "tests/support/virtual_display.h"
#include "ui/disc/disc_sources.h"
#include "ui/disc/disc_window.h"
#include "ui/preview/television_view.h"

namespace kestrel::testing::disc {
namespace {

namespace fs = std::filesystem;

// How long the slowest build (sanitizers, a loaded machine) may take for a window or a disc.
constexpr int kWindowMs = 60000;
constexpr int kBuildMs = 600000;

class DiscWindowOnX : public DvdTest {
protected:
    void SetUp() override
    {
        DvdTest::SetUp();
        ASSERT_TRUE(display_.problem().empty()) << display_.problem();
        ASSERT_TRUE(xdotool(display_.name(), {QStringLiteral("version")}).ran)
            << "xdotool is missing; scripts/setup.sh installs it";
        fs::create_directories(path("runtime"));
        fs::permissions(path("runtime"), fs::perms::owner_all);
        fs::copy_file(qEnvironmentVariable("KESTREL_SOURCE_DIR").toStdString() + "/examples/sample-menu.psd",
                      path("menu.psd"));
    }
    void TearDown() override
    {
        if (window_ && !window_->ended()) {
            window_->stop(SIGKILL, std::chrono::seconds(5));
        }
    }

    void writeProject(const std::string& name, const std::string& extra)
    {
        writeWholeFile(path(name), "kestrel-disc = 1\npages = [\"menu.psd\"]\noutput = \"out\"\n"
                                   "placeholder-titles = true\n" +
                                       extra);
    }

    // Starts `kestrel disc PROJECT` (`kestrel PROJECT` without `disc`) in the scratch folder and
    // waits for its window; the window's id. `more` is put into the program's environment.
    QString open(const std::string& project, const std::map<QString, QString>& more = {}, bool disc = true)
    {
        RunOptions options = display_.on(q(path("runtime")), q(path("config")), std::chrono::seconds(2 * kBuildMs / 1000));
        options.workingFolder = scratch_.path();
        for (const auto& [name, value] : more) {
            options.environment[name.toStdString()] = value.toStdString();
        }
        window_ = std::make_unique<RunningProgram>(
            builtProgram(), disc ? QStringList{QStringLiteral("disc"), q(path(project))} : QStringList{q(path(project))},
            options);
        QElapsedTimer timer;
        timer.start();
        // Its output is read while it waits, so that the program never waits on a full pipe.
        while (!window_->waitForEnd(std::chrono::milliseconds(200)) && timer.elapsed() < kWindowMs) {
            const QStringList windows =
                visibleWindows(display_.name(), QString::fromStdString(project) + QStringLiteral(".* Kestrel$"));
            if (!windows.isEmpty()) {
                return windows.front();
            }
        }
        return {};
    }

    // What the window's program wrote on stderr so far.
    std::string errors() const { return window_ ? window_->result().err : std::string(); }

    QString title(const QString& window) const
    {
        return xdotool(display_.name(), {QStringLiteral("getwindowname"), window}).out;
    }

    void press(const QString& window, const QString& keys) const
    {
        xdotool(display_.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool(display_.name(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }

    // Waits until the title says the build runs, then until it no longer does.
    bool buildRunsAndEnds(const QString& window, const std::function<void()>& whileRunning = {})
    {
        QElapsedTimer timer;
        timer.start();
        bool seen = false;
        while (timer.elapsed() < kBuildMs) {
            const bool running = title(window).contains(QStringLiteral("building"));
            if (running && whileRunning) {
                whileRunning();
            }
            seen = seen || running;
            if (seen && !running) {
                return true;
            }
            if (window_->waitForEnd(std::chrono::milliseconds(200))) {
                return false;   // the program ended
            }
        }
        return false;
    }

    // Asks `until` every 200 ms until it holds or `ms` have passed, reading the window's output
    // meanwhile.
    bool waitFor(const std::function<bool()>& until, qint64 ms = kWindowMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!until()) {
            if (timer.elapsed() > ms) {
                return false;
            }
            if (window_ == nullptr || window_->waitForEnd(std::chrono::milliseconds(200))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        return true;
    }

    // Where a child window of `window` of this size is on the screen (its top left corner).
    std::optional<QPoint> childAt(const QString& window, const QSize& size) const
    {
        RunOptions options = display_.on();
        const ProgramRun tree = testing::runProgram("xwininfo", {QStringLiteral("-tree"), QStringLiteral("-id"), window},
                                                    options);
        // "     0x200021 (has no name): ()  432x288+56+49  +351+77"
        const QRegularExpression line(QStringLiteral("\\s%1x%2\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")
                                          .arg(size.width())
                                          .arg(size.height()));
        const QRegularExpressionMatch match = line.match(tree.outText());
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
    }

    // Closes the window with Ctrl+Q (nothing unsaved: no question) and waits for the program.
    int quit(const QString& window)
    {
        press(window, QStringLiteral("ctrl+q"));
        if (!window_->waitForEnd(std::chrono::milliseconds(kWindowMs))) {
            return -1;
        }
        return window_->result().exited ? window_->result().status : -1;
    }

    VirtualDisplay display_;
    std::unique_ptr<RunningProgram> window_;
};

TEST_F(DiscWindowOnX, CtrlBBuildsTheDiscOfKestrelDvdAndEscStopsKeepingIt)
{
    // A disc of placeholders, built in the window, then by the command line from the project.
    writeProject("disc.kdisc", "");
    const QString window = open("disc.kdisc");
    ASSERT_FALSE(window.isEmpty()) << errors();
    press(window, QStringLiteral("ctrl+b"));
    ASSERT_TRUE(buildRunsAndEnds(window)) << title(window).toStdString();
    EXPECT_TRUE(fs::exists(path("out/VIDEO_TS/VIDEO_TS.IFO")));
    EXPECT_EQ(quit(window), 0) << errors();

    const ProgramRun command = kestrel({QStringLiteral("dvd"), q(path("disc.kdisc")), q(path("by-command")),
                                        QStringLiteral("--quiet")});
    ASSERT_EQ(command.status, 0) << describe(command);
    EXPECT_EQ(readText(path("out/kit/dvdauthor.xml")), readText(path("by-command/kit/dvdauthor.xml")));
    EXPECT_FALSE(readText(path("out/kit/dvdauthor.xml")).empty());

    // A film that takes a while to convert: Esc while ffmpeg converts it stops the build.
    ASSERT_EQ(makeFilm(path("long.mp4"), QStringLiteral("testsrc=size=640x360:rate=25:duration=120")).status, 0);
    writeProject("long.kdisc", "titles = [\"1:1=long.mp4\"]\n");
    const std::map<std::string, std::string> before = discContents(path("out"), {});
    const QString again = open("long.kdisc");
    ASSERT_FALSE(again.isEmpty()) << errors();
    bool pressed = false;
    press(again, QStringLiteral("ctrl+b"));
    const bool ended = buildRunsAndEnds(again, [&] {
        if (!pressed && !processesNaming(path("long.mp4")).empty()) {
            // The title's conversion runs (the probe names the film too: wait for ffmpeg's output).
            for (const std::string& process : processesNaming(path("long.mp4"))) {
                if (process.find("ffmpeg") != std::string::npos && process.find("title-") != std::string::npos) {
                    press(again, QStringLiteral("Escape"));
                    pressed = true;
                }
            }
        }
    });
    ASSERT_TRUE(ended) << title(again).toStdString();
    EXPECT_TRUE(pressed) << "the conversion was not seen running";
    EXPECT_EQ(discContents(path("out"), {}), before) << "the previous disc is kept as it was";
    EXPECT_EQ(leftovers(path("out")), std::vector<std::string>{});
    EXPECT_TRUE(processesNaming(path("long.mp4")).empty());
    EXPECT_EQ(quit(again), 0) << errors();
}

TEST_F(DiscWindowOnX, AFilmDraggedFromAnotherProgramOntoAButtonOfTheTelevisionIsThatButtonsFilm)
{
    writeProject("drop.kdisc", "");
    writeWholeFile(path("film.mp4"), "a film is any file to the drop");
    // Every widget a window of its own, so that xwininfo tells where the television view is.
    const QString window = open("drop.kdisc", {{QStringLiteral("QT_USE_NATIVE_WINDOWS"), QStringLiteral("1")}});
    ASSERT_FALSE(window.isEmpty()) << errors();
    std::optional<QPoint> television;
    ASSERT_TRUE(waitFor([&] { return (television = childAt(window, QSize(kestrel::disc::kTelevisionWidth,
                                                                         kestrel::disc::kTelevisionHeight))).has_value(); }))
        << "no television view in the window's tree";
    // Where button 2's highlight shows in a view of that size, by the view's own drawing.
    const kestrel::disc::LoadedPage page = kestrel::disc::loadPage(path("menu.psd").string());
    ASSERT_TRUE(page.ok) << page.problem;
    TelevisionView view;
    view.setFixedSize(kestrel::disc::kTelevisionWidth, kestrel::disc::kTelevisionHeight);
    view.setPictures(page.pictures, page.design);
    const QRect highlight = view.shownHighlight(1);
    ASSERT_FALSE(highlight.isEmpty());
    const QPoint target = *television + highlight.center();

    // The film in another program's window, below the disc window, dragged with the mouse.
    RunOptions options = display_.on(q(path("runtime")), q(path("config")));
    RunningProgram source(builtProgram("kestrel_drag_source"), {q(path("film.mp4"))}, options);
    QStringList sources;
    ASSERT_TRUE(waitFor([&] { return !(sources = visibleWindows(display_.name(), QStringLiteral("^kestrel drag source$"))).isEmpty(); }));
    const auto saw = [&source](const std::string& line) {
        return source.waitForOutput([&line](const ProgramResult& soFar) { return soFar.out.find(line) != std::string::npos; },
                                    std::chrono::milliseconds(200));
    };
    const auto x = [this](const QStringList& arguments) { return xdotool(display_.name(), arguments).status == 0; };
    ASSERT_TRUE(x({QStringLiteral("windowmove"), QStringLiteral("--sync"), sources.front(), QStringLiteral("40"),
                   QStringLiteral("900")}));
    ASSERT_TRUE(x({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("80"), QStringLiteral("940")}));
    ASSERT_TRUE(x({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return saw("dragging"); })) << source.result().err;
    // Over the button until the window takes the film there (its page may still be read).
    int step = 0;
    ASSERT_TRUE(waitFor([&] {
        ++step;
        x({QStringLiteral("mousemove"), QString::number(target.x() + step % 2), QString::number(target.y())});
        return saw("over copy");
    })) << source.result().out;
    ASSERT_TRUE(x({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return saw("dropped copy"); })) << source.result().out;

    // Saved with Ctrl+S: button 2 of page 1 plays the film.
    press(window, QStringLiteral("ctrl+s"));
    ASSERT_TRUE(waitFor([&] { return readText(path("drop.kdisc")).find("\ntitles = ") != std::string::npos; }))
        << readText(path("drop.kdisc"));
    EXPECT_NE(readText(path("drop.kdisc")).find("\"1:2=film.mp4\""), std::string::npos) << readText(path("drop.kdisc"));
    EXPECT_EQ(quit(window), 0) << errors();
}

TEST_F(DiscWindowOnX, AKdiscGivenToKestrelOpensAndPlayHandsTheDiscToTheDesktopsOpener)
{
    writeProject("disc.kdisc", "");
    fs::create_directories(path("out/VIDEO_TS"));   // a disc was built there
    // The desktop's opener: xdg-open first on PATH, one that writes down what it is given.
    fs::create_directories(path("bin"));
    writeWholeFile(path("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + path("opened.txt").string() + "'\n");
    fs::permissions(path("bin/xdg-open"), fs::perms::owner_all);
    const QString window =
        open("disc.kdisc", {{QStringLiteral("PATH"), q(path("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH")}},
             false);
    ASSERT_FALSE(window.isEmpty()) << errors();
    press(window, QStringLiteral("alt+y"));   // Play
    ASSERT_TRUE(waitFor([&] { return fs::exists(path("opened.txt")); })) << errors();
    ASSERT_TRUE(waitFor([&] { return readText(path("opened.txt")).find('\n') != std::string::npos; }));
    EXPECT_EQ(readText(path("opened.txt")),
              QUrl::fromLocalFile(q(path("out/VIDEO_TS"))).toString().toStdString() + "\n");
    EXPECT_EQ(quit(window), 0) << errors();
}

}  // namespace
}  // namespace kestrel::testing::disc
