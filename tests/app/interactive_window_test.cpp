// The interactive run of the real program on a virtual X server, every window answered with the
// Return key as a user would: what it tells on stderr, its exit status and the files it writes.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"

namespace {

using kestrel::testing::menuFixture;

// How long the slowest build (sanitizers) may take for one window or one run.
constexpr int kWindowMs = 30000;
constexpr int kRunMs = 120000;

// Xvfb on a display number it picks itself (-displayfd), for one test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) {
            problem_ = "Xvfb cannot be started (" + server_.errorString().toStdString() +
                       "); scripts/setup.sh installs it";
            return;
        }
        // The server writes its display number once it takes clients.
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(20000)) {
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            problem_ = "Xvfb gave no display number: " + server_.readAllStandardError().toStdString();
            return;
        }
        name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const QString& name() const { return name_; }
    const std::string& problem() const { return problem_; }

private:
    QProcess server_;
    QString name_;
    std::string problem_;
};

struct ToolResult {
    bool ran = false;
    int status = -1;
    QString out;
};

ToolResult xdotool(const QString& display, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    ToolResult result;
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit) {
        tool.kill();
        tool.waitForFinished(1000);
        return result;
    }
    result.ran = true;
    result.status = tool.exitCode();
    result.out = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return result;
}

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
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("config")));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(display_.problem().empty()) << display_.problem();
        ASSERT_TRUE(xdotool(display_.name(), {QStringLiteral("version")}).ran)
            << "xdotool is missing; scripts/setup.sh installs it";
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString binary() const
    {
        return qEnvironmentVariable("KESTREL_BINARY_DIR") + QStringLiteral("/bin/kestrel");
    }

    // Runs kestrel on the virtual display and presses Return in every window titled "Kestrel"
    // (the settings dialog: OK; a message: OK) until the program ends.
    WindowRun runAnswering(const QStringList& arguments)
    {
        QProcess kestrel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display_.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        kestrel.setProcessEnvironment(env);
        kestrel.start(binary(), arguments);
        WindowRun run;
        if (!kestrel.waitForStarted(10000)) {
            ADD_FAILURE() << binary().toStdString() << " did not start: " << kestrel.errorString().toStdString();
            return run;
        }

        QString answered;   // the window last answered, until it is gone
        QElapsedTimer sinceAnswer;
        QElapsedTimer total;
        total.start();
        while (!kestrel.waitForFinished(200) && total.elapsed() < kRunMs) {
            const ToolResult found = xdotool(
                display_.name(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Kestrel$")});
            const QStringList windows = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
        if (kestrel.state() != QProcess::NotRunning) {
            kestrel.kill();
            kestrel.waitForFinished(5000);
            ADD_FAILURE() << "kestrel did not end";
            return run;
        }
        run.log += std::to_string(total.elapsed()) + " ms: ended";
        run.finished = kestrel.exitStatus() == QProcess::NormalExit;
        run.status = kestrel.exitCode();
        run.err = QString::fromUtf8(kestrel.readAllStandardError());
        return run;
    }

    static std::map<std::string, QByteArray> folderContents(const QString& folder)
    {
        std::map<std::string, QByteArray> files;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << info.filePath().toStdString();
            files[info.fileName().toStdString()] = file.readAll();
        }
        return files;
    }

    QTemporaryDir dir_;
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
    EXPECT_EQ(interactive.size(), 13u);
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
        design + QStringLiteral(": the picture is 640 × 480 pixels; a menu design must be 720 × 480")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
}

TEST_F(InteractiveWindow, OutputsThatCannotBeWrittenAreToldOnStderrAndInAMessage)
{
    const QString design = path(QStringLiteral("menu.psd"));
    kestrel::testing::writeMenuFixture(menuFixture(), design.toStdString());
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/GP1.txt")));   // a folder in its place
    const WindowRun run = runAnswering({design, out});
    SCOPED_TRACE(run.log);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.windowsAnswered, 2) << "the settings dialog, then the message";
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int notWritten = 0;
    for (const QString& line : lines) {
        notWritten += line.startsWith(out + QStringLiteral("/GP1.txt: not written: ")) ? 1 : 0;
    }
    EXPECT_EQ(notWritten, 1) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/DSC_BG.bmp")));
}

}  // namespace
