#pragma once
// The runs that need Qt's GUI libraries (the interactive run, dvd) live in a module of their
// own, kestrel-gui, that kestrel opens only when one of them starts: the commands that draw
// nothing on screen then load QtCore alone. The module gives its runs through one C entry
// point, kGuiRunsSymbol, which returns a GuiRuns table.

#include <QString>

class QCoreApplication;

namespace kestrel {

struct DvdCommand;

// Raised whenever GuiRuns or anything it passes changes: a module of another build is then
// refused rather than called.
constexpr int kGuiInterface = 3;

struct GuiRuns {
    // These two stay first in every build, so that any module's can be read.
    int interface;         // kGuiInterface of the build that made the module
    const char* version;   // that build's program version
    // `kestrel [DESIGN [OUTDIR]]` with the whole argv (interactive.h).
    int (*runInteractive)(int argc, char** argv);
    // The dvd command's application object, made with `new`: a GUI application (dvd draws
    // text) on Qt's offscreen platform.
    QCoreApplication* (*makeDvdApplication)(int& argc, char** argv);
    int (*runDvd)(const DvdCommand& command);
    // `kestrel disc [PROJECT.kdisc]` with the words after "disc" (argv[0] the program):
    // the disc window (app/gui/disc_run.h).
    int (*runDisc)(int argc, char** argv);
    // A problem told on stderr before any run, told once more in a message box for a user who
    // started Kestrel without a terminal (from the desktop); `status` is the run's exit status,
    // which it returns, also when no display can show the box.
    int (*showStartProblem)(int argc, char** argv, const char* text, int status);
};

// The entry point's name and type.
inline constexpr char kGuiRunsSymbol[] = "kestrel_gui_runs";
using GuiRunsEntry = const GuiRuns* (*)();

// The module, opened on first use and kept for the life of the process. Null when it cannot be
// found, opened or is of another build; `problem` then says why, naming its path.
const GuiRuns* openGuiModule(QString& problem);

// Where this program looks for the module: a fixed place relative to the running executable
// (never a search path). Empty when the executable's own path cannot be read.
QString guiModulePath();

}  // namespace kestrel
