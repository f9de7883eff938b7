#pragma once
// The interactive run: choose the design and the output folder, check and adjust everything
// in the settings dialog, and write the menu assets on OK.

#include <cstddef>
#include <functional>
#include <vector>

#include <QString>

#include "generate/generate.h"

class QSettings;

namespace kestrel {

class CKestrelDlg;

// The user's side of an interactive run. The defaults show the system's dialogs; tests
// answer them themselves.
struct InteractivePrompts {
    // The design file, starting in `startFolder` (empty: anywhere); empty when the user cancels.
    std::function<QString(const QString& startFolder)> chooseDesignFile;
    // The output folder, starting in `startFolder`; empty when the user cancels.
    std::function<QString(const QString& startFolder)> chooseOutputFolder;
    // Runs the settings dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    std::function<int(CKestrelDlg& dialog)> runSettings;
    // Tells the user of a problem that ends the run or spoils its outputs.
    std::function<void(const QString& text)> showProblem;
    // Tells the user why the output folder cannot be used (`problem`) and offers another,
    // starting in `startFolder`; empty when the user does not choose one. Without it, an
    // unusable folder ends the run as showProblem tells.
    std::function<QString(const QString& problem, const QString& startFolder)> chooseAnotherFolder;
};

InteractivePrompts systemPrompts();

// `text` in a message box, for a problem found before the interactive run could start (a design
// that is not there), when a display can show one; returns `status`.
int showStartProblem(int argc, char** argv, const char* text, int status);

// What a write at OK did not do, in a few lines for a message: each distinct reason once, with
// how many files it stopped ("22 files not written into OUT: Operation not permitted"), then
// "None were written." or how many others of the set were written beside but held back, so that
// the folder is as it was, and that the settings are kept.
QString writeFailureSummary(const QString& folder, const std::vector<OutputFailure>& failures,
                            std::size_t heldBackCount);

// One interactive run under the running QApplication. A design path or output folder given
// here is not asked for. `settings` keeps what the next run starts from: the folder of the last
// design and the last output folder (where the choices open), the colour picker's custom colours
// and the dialog's position; nothing of the design itself. A refused design and outputs that
// could not be written are told on stderr as well as through `prompts`. The output folder is
// made and tried before the dialog opens, and another is asked for while it cannot be used;
// when writing fails at OK the dialog stays open, with every edit, and the user may choose
// another folder. Returns the exit status (cli.h).
int runInteractiveSession(const QString& designPath, const QString& outputFolder,
                          const InteractivePrompts& prompts, QSettings& settings);

// `kestrel [DESIGN [OUTDIR]]` (the whole argv): starts the application object and runs one
// interactive session with the settings stored under the application's name. Where no window
// system can be started it says so in one line on stderr and returns kExitUnavailable.
int runInteractive(int argc, char** argv);

}  // namespace kestrel
