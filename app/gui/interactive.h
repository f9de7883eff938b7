#pragma once
// The interactive run: choose the design and the output folder, check and adjust everything
// in the settings dialog, and write the menu assets on OK.

#include <functional>

#include <QString>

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
};

InteractivePrompts systemPrompts();

// One interactive run under the running QApplication. A design path or output folder given
// here is not asked for. `settings` keeps what the next run starts from: the folder of the last
// design and the last output folder (where the choices open), the colour picker's custom colours
// and the dialog's position; nothing of the design itself. A refused design and outputs that
// could not be written are told on stderr as well as through `prompts`. Returns the exit status
// (cli.h).
int runInteractiveSession(const QString& designPath, const QString& outputFolder,
                          const InteractivePrompts& prompts, QSettings& settings);

// `kestrel [DESIGN [OUTDIR]]` (the whole argv): starts the application object and runs one
// interactive session with the settings stored under the application's name. Where no window
// system can be started it says so in one line on stderr and returns kExitUnavailable.
int runInteractive(int argc, char** argv);

}  // namespace kestrel
