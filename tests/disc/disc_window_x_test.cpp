// `kestrel disc` on a virtual X server, driven with the keys a user presses: Ctrl+B builds the
// disc `kestrel dvd` builds from the same project (the same dvdauthor.xml), and Esc during a
// conversion stops the build as Ctrl-C does, the previous disc kept as it was.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/dvd/disc_test_support.h"
#include "tests/support/virtual_display.h"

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

    // Starts `kestrel disc PROJECT` in the scratch folder and waits for its window; the window's id.
    QString open(const std::string& project)
    {
        RunOptions options = display_.on(q(path("runtime")), q(path("config")), std::chrono::seconds(2 * kBuildMs / 1000));
        options.workingFolder = scratch_.path();
        window_ = std::make_unique<RunningProgram>(builtProgram(), QStringList{QStringLiteral("disc"), q(path(project))},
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

}  // namespace
}  // namespace kestrel::testing::disc
