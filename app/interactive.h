#pragma once
// The interactive run: choose the design and the output folder, check and adjust everything
// in the settings dialog, and write the menu assets on OK.

#include <functional>

#include <QString>

namespace kestrel {

class CKestrelDlg;

// The user's side of an interactive run. The defaults show the system's dialogs; tests
// answer them themselves.
struct InteractivePrompts {
    // The design file; empty when the user cancels.
    std::function<QString()> chooseDesignFile;
    // The output folder, starting in `startFolder`; empty when the user cancels.
    std::function<QString(const QString& startFolder)> chooseOutputFolder;
    // Runs the settings dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    std::function<int(CKestrelDlg& dialog)> runSettings;
    // Tells the user of a problem that ends the run or spoils its outputs.
    std::function<void(const QString& text)> showProblem;
};

InteractivePrompts systemPrompts();

// One interactive run under the running QApplication. A design path or output folder given
// here is not asked for. Returns the exit status (cli.h).
int runInteractiveSession(const QString& designPath, const QString& outputFolder,
                          const InteractivePrompts& prompts);

// `kestrel [DESIGN [OUTDIR]]` (the whole argv): starts the application object and runs one
// interactive session.
int runInteractive(int argc, char** argv);

}  // namespace kestrel
