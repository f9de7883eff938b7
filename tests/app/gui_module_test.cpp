// The GUI libraries are loaded by the runs that show or draw something (the interactive run,
// dvd) and by no other: they come with the kestrel-gui module, which the program opens from a
// fixed place beside itself, in the build tree as after `cmake --install`.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <ostream>

#include "app/gui_module.h"
#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"

namespace {

struct ProgramRun : kestrel::testing::ProgramResult {
    QSet<QString> loaded;   // file names of every shared object the process loaded
};

QString builtProgram() { return QString::fromStdString(kestrel::testing::builtProgram().string()); }

// Where `program` looks for the module.
QString modulePathOf(const QString& program)
{
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') +
                           QStringLiteral(KESTREL_GUI_MODULE));
}

// Runs `program` without a display. With `traceIn` set, the dynamic loader writes what it
// loads into files there, and `loaded` lists those objects.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& traceIn = {})
{
    kestrel::testing::RunOptions options;
    for (const char* name : {"LD_DEBUG", "LD_DEBUG_OUTPUT", "LD_PRELOAD", "LD_LIBRARY_PATH"}) {
        options.environment[name] = std::nullopt;
    }
    if (!traceIn.isEmpty()) {
        options.environment["LD_DEBUG"] = "files";
        options.environment["LD_DEBUG_OUTPUT"] = (traceIn + QStringLiteral("/ld")).toStdString();
    }
    ProgramRun run{kestrel::testing::runProgram(program.toStdString(), arguments, options), {}};
    if (!traceIn.isEmpty()) {
        // "   1234:	file=libQt6Gui.so.6 [0];  needed by /…/kestrel-gui.so [0]"
        static const QRegularExpression kFile(QStringLiteral("\\bfile=(\\S+) \\["));
        QDirIterator traces(traceIn, {QStringLiteral("ld.*")}, QDir::Files);
        while (traces.hasNext()) {
            QFile trace(traces.next());
            EXPECT_TRUE(trace.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(trace.readAll());
            for (auto match = kFile.globalMatch(text); match.hasNext();) {
                run.loaded.insert(QFileInfo(match.next().captured(1)).fileName());
            }
        }
    }
    return run;
}

QStringList guiObjects(const QSet<QString>& loaded)
{
    static const QRegularExpression kGui(
        QStringLiteral("^(kestrel-gui\\.|libQt6(Gui|Widgets|OpenGL|XcbQpa)\\.|libX11\\.|libxcb\\.|"
                       "libGL|libEGL\\.|libOpenGL\\.|libfontconfig\\.|libfreetype\\.)"));
    QStringList found;
    for (const QString& name : loaded) {
        if (kGui.match(name).hasMatch()) {
            found << name;
        }
    }
    found.sort();
    return found;
}

class GuiModule : public ::testing::Test {
protected:
    QString path(const QString& name) const
    {
        return QString::fromStdString((scratch_.path() / name.toStdString()).string());
    }
    QString design()
    {
        const QString file = path(QStringLiteral("menu.psd"));
        if (!QFileInfo::exists(file)) {
            kestrel::testing::writeMenuFixture(kestrel::testing::menuFixture(), file.toStdString());
        }
        return file;
    }
    // A fresh folder for one run's loader trace.
    QString traceFolder()
    {
        const QString folder = path(QStringLiteral("trace-%1").arg(++traces_));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    kestrel::testing::ScratchFolder scratch_;
    int traces_ = 0;
};

// What each run loads, as the dynamic loader reports it: the headless commands load neither
// the module nor any GUI library; the interactive run and dvd load both (which also shows that
// the trace sees them).
TEST_F(GuiModule, OnlyTheRunsThatDrawLoadTheGuiLibraries)
{
    struct Case {
        QStringList arguments;
        int status;
        bool loadsGui;
    };
    const QString menu = design();
    const Case cases[] = {
        {{QStringLiteral("--version")}, 0, false},
        {{QStringLiteral("--help")}, 0, false},
        {{QStringLiteral("generate"), QStringLiteral("--quiet"), menu, path(QStringLiteral("out"))}, 0, false},
        {{QStringLiteral("inspect"), menu}, 0, false},
        {{QStringLiteral("inspect"), QStringLiteral("--json"), menu}, 0, false},
        {{QStringLiteral("check"), menu}, 4, false},   // the fixture's test pictures are no menu art
        {{QStringLiteral("check"), QStringLiteral("--json"), path(QStringLiteral("missing.psd"))}, 2, false},
        {{QStringLiteral("generate")}, 64, false},
        {{QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"),
          QStringLiteral("--placeholder-titles"), menu, path(QStringLiteral("disc"))},
         0,
         true},
        {{menu}, 69, true},   // the interactive run, here without a display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(builtProgram(), c.arguments, traceFolder());
        EXPECT_EQ(run.status, c.status) << run.errText().toStdString();
        ASSERT_TRUE(run.loaded.contains(QStringLiteral("libQt6Core.so.6")))
            << "the loader's trace lists no QtCore: it was not read";
        const QStringList gui = guiObjects(run.loaded);
        if (c.loadsGui) {
            EXPECT_TRUE(gui.contains(QStringLiteral("libQt6Gui.so.6"))) << gui.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(gui.contains(QFileInfo(modulePathOf(builtProgram())).fileName()));
        } else {
            EXPECT_EQ(gui, QStringList()) << gui.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// The program elsewhere without its module (an incomplete installation), with a damaged one
// or with one of another build: the commands that need no window still work; the interactive run and dvd end with one
// line that names the module's path and says what to do, and exit status 69.
TEST_F(GuiModule, MissingOrDamagedModuleIsToldInOneLine)
{
    const QString program = path(QStringLiteral("bin/kestrel"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bin"))));
    ASSERT_TRUE(QFile::copy(builtProgram(), program));
    const QString module = modulePathOf(program);
    const QString menu = design();

    const ProgramRun version = runProgram(program, {QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    const ProgramRun generate = runProgram(program, {QStringLiteral("generate"), QStringLiteral("--quiet"), menu,
                                              path(QStringLiteral("out"))});
    EXPECT_EQ(generate.status, 0) << generate.errText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("out/GP1.txt"))));

    struct Case {
        QString what;       // the module as it is
        QString problem;    // what the line says of it
    };
    const Case cases[] = {
        {QStringLiteral("missing"), QStringLiteral(" is missing: the installation of Kestrel is incomplete")},
        {QStringLiteral("damaged"), QStringLiteral(" cannot be loaded (")},
        {QStringLiteral("of another build"),
         QStringLiteral(" belongs to another build of Kestrel (interface %1, version 0.0.1;")
             .arg(kestrel::kGuiInterface + 1)},
    };
    for (const Case& c : cases) {
        if (c.what == QStringLiteral("damaged")) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(module).absolutePath()));
            QFile junk(module);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a library\n");
        } else if (c.what == QStringLiteral("of another build")) {
            ASSERT_TRUE(QFile::remove(module));
            ASSERT_TRUE(QFile::copy(QStringLiteral(KESTREL_STALE_GUI_MODULE), module));
        }
        const struct {
            QStringList arguments;
            QString heading;
        } runs[] = {
            {{}, QStringLiteral("kestrel: the settings dialog cannot be shown: ")},
            {{menu}, QStringLiteral("kestrel: the settings dialog cannot be shown: ")},
            {{QStringLiteral("dvd"), QStringLiteral("--kit-only"), menu, path(QStringLiteral("disc"))},
             QStringLiteral("kestrel: dvd cannot run: ")},
        };
        for (const auto& r : runs) {
            SCOPED_TRACE((c.what + QStringLiteral(": ") + r.arguments.join(QLatin1Char(' '))).toStdString());
            const ProgramRun run = runProgram(program, r.arguments);
            EXPECT_EQ(run.status, 69);
            EXPECT_TRUE(run.outText().isEmpty());
            EXPECT_EQ(run.errText().count(QLatin1Char('\n')), 1) << run.errText().toStdString();
            EXPECT_TRUE(run.errText().startsWith(r.heading + module + c.problem)) << run.errText().toStdString();
            EXPECT_TRUE(run.errText().contains(QStringLiteral("install it again"))) << run.errText().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("disc"))));
    }
}

// A link to the program (as in a folder on PATH) finds the module beside the program itself,
// not beside the link.
TEST_F(GuiModule, LinkToTheProgramFindsItsModule)
{
    const QString link = path(QStringLiteral("kestrel"));
    ASSERT_TRUE(QFile::link(builtProgram(), link));
    const ProgramRun run = runProgram(link, {QStringLiteral("dvd"), QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0) << run.errText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("Authors a DVD-Video disc")));
}

// `cmake --install`: the installed program finds the installed module, and neither they nor
// the built ones carry a run path that would make the loader look anywhere but the system's
// places (an empty entry is the working directory).
TEST_F(GuiModule, InstalledProgramFindsItsModuleAndNoRunPath)
{
    const QString prefix = path(QStringLiteral("prefix"));
    kestrel::testing::RunOptions slow;
    slow.timeout = std::chrono::seconds(300);
    const kestrel::testing::ProgramResult install = kestrel::testing::runProgram(
        KESTREL_CMAKE_COMMAND,
        {QStringLiteral("--install"), qEnvironmentVariable("KESTREL_BINARY_DIR"), QStringLiteral("--prefix"), prefix},
        slow);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    const QString program = prefix + QStringLiteral("/bin/kestrel");
    const QString module = modulePathOf(program);
    ASSERT_TRUE(QFileInfo::exists(module)) << module.toStdString();
    const ProgramRun run = runProgram(program, {QStringLiteral("dvd"), QStringLiteral("--kit-only"),
                                                QStringLiteral("--quiet"), QStringLiteral("--placeholder-titles"),
                                                design(), path(QStringLiteral("disc"))});
    EXPECT_EQ(run.status, 0) << run.errText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("disc/kit"))));

    for (const QString& file : {program, module, builtProgram(), modulePathOf(builtProgram())}) {
        const kestrel::testing::ProgramResult readelf =
            kestrel::testing::runProgram("readelf", {QStringLiteral("--dynamic"), file});
        ASSERT_EQ(readelf.status, 0) << file.toStdString();
        const QString dynamic = readelf.outText();
        EXPECT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)"))) << file.toStdString();
        EXPECT_FALSE(dynamic.contains(QStringLiteral("RUNPATH")) || dynamic.contains(QStringLiteral("RPATH")))
            << file.toStdString() << "\n" << dynamic.toStdString();
    }
}

}  // namespace
