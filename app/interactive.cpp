/*
 * Takes one menu design from the choice of file through the settings dialog to the written
 * outputs. runInteractive sets up the application object, the arguments and the imaging platform,
 * then hands over to runInteractiveSession, which asks its questions through InteractivePrompts. A
 * single MenuDesign links the stages: the analysis fills it, the dialog is given its address and
 * the generator reads it. Cancelling the file choice or the settings counts as success and writes
 * nothing, while a cancelled folder choice falls back to the design's own folder.
 */
#include "app/interactive.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "check/check_design.h"
#include "generate/generate.h"
#include "generate/output_naming.h"
#include "imaging/file_spec.h"
#include "imaging/platform.h"
#include "ui/dialog/app_icon.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/findings/findings_window.h"

namespace kestrel {

namespace {

// An empty result means the user cancelled, which ends the session.
QString chooseDesignFileWithDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("Open a menu design"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("psd"));
    dialog.setNameFilters({QStringLiteral("Photoshop documents (*.psd)"),
                           QStringLiteral("All files (*)")});
    dialog.setWindowIcon(applicationIcon());
    // The list is checked as well as the result, because constFirst needs a list that is not
    // empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// Qt gives a null string on cancel, which the session's isEmpty test catches.
QString chooseFolderWithDialog(const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose the output folder"),
                                             startFolder, QFileDialog::ShowDirsOnly);
}

// Blocks until the box is closed, so the user has seen the problem before the session returns its
// status.
void showProblemBox(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrel"), text, QMessageBox::Ok);
    box.setWindowIcon(applicationIcon());
    box.exec();
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

FileSpec fileSpecOf(const QString& path)
{
    FileSpec spec;
    pathToFileSpec(path.toStdString(), spec);
    return spec;
}

// The same words as the command line's: "DESIGN: reason".
QString refusalMessage(const QString& designPath, const std::string& reason)
{
    return QDir::toNativeSeparators(designPath) + QStringLiteral(": ") + fromUtf8(reason);
}

// One line per output, as the command line prints them: "PATH: not written: reason".
QString failureMessage(const FileSpec& folder, const std::vector<OutputFailure>& failures)
{
    // The heading ends with a line break and each entry begins with one, which leaves a blank line
    // between the heading and the first entry.
    QString text = QStringLiteral("Some outputs could not be written:\n");
    for (const OutputFailure& failure : failures) {
        // A failure carries just the file name; the full path is built again from the output
        // folder.
        const FileSpec output = outputFileSpec(folder, failure.fileName.c_str());
        text += QStringLiteral("\n") + fromUtf8(pathToUtf8(output.path)) +
                QStringLiteral(": not written: ") + fromUtf8(failure.reason);
    }
    return text;
}

// Makes the output folder when it is missing; false with the reason when that fails.
bool prepareFolder(const QString& folder, QString& problem)
{
    const FileSpec spec = fileSpecOf(folder);
    std::error_code error;
    // The return value is not used, since it is also false when the folder already exists; the
    // error code and the test below decide.
    std::filesystem::create_directories(spec.path, error);
    if (error || !std::filesystem::is_directory(spec.path, error)) {
        // The second call writes to the same error code, so a failure to make the folder and a
        // failure to look at it both give the system's words. With no error the path exists as
        // something else, such as a plain file.
        const std::string why = error ? error.message() : std::string("it is not a folder");
        problem = QDir::toNativeSeparators(folder) +
                  QStringLiteral(": the output folder cannot be made: ") + fromUtf8(why);
        return false;
    }
    return true;
}

}  // namespace

InteractivePrompts systemPrompts()
{
    InteractivePrompts prompts;
    prompts.chooseDesignFile = chooseDesignFileWithDialog;
    prompts.chooseOutputFolder = chooseFolderWithDialog;
    prompts.runSettings = [](CKestrelDlg& dialog) { return dialog.exec(); };
    prompts.showProblem = showProblemBox;
    return prompts;
}

// Each step either supplies what the next one needs or ends the run with its own status. Nothing
// is created on disk by this function's own steps until the settings have been accepted.
int runInteractiveSession(const QString& designPath, const QString& outputFolder,
                          const InteractivePrompts& prompts)
{
    QString design = designPath;
    QString folder = outputFolder;
    if (design.isEmpty()) {
        design = prompts.chooseDesignFile();
        if (design.isEmpty()) {
            return kExitOk;   // the user changed their mind: nothing to do
        }
    }
    // Made absolute, so a design given by a relative path still yields a full folder:
    // "/work/menu.psd" gives "/work". It serves as both the starting folder and the fallback.
    const QString designFolder = QFileInfo(design).absolutePath();
    if (folder.isEmpty()) {
        folder = prompts.chooseOutputFolder(designFolder);
        if (folder.isEmpty()) {
            folder = designFolder;   // no folder chosen: the outputs go beside the design
        }
    }

    const FileSpec designSpec = fileSpecOf(design);
    const FileSpec folderSpec = fileSpecOf(folder);
    MenuDesign menu;
    std::string reason;
    // The design check comes with the analysis; where it cannot finish (an image only it
    // reads), the run goes on as analysis alone allows.
    std::vector<Finding> findings;
    // A check that stops early may leave findings behind, so they are cleared before the analysis
    // runs alone. The user sees a reason only when that second attempt fails too.
    if (!analyzeAndCheckDesign(designSpec, menu, findings, &reason)) {
        findings.clear();
        if (!analyzeDesign(designSpec, menu, &reason)) {
            prompts.showProblem(refusalMessage(design, reason));
            return kExitDesignRefused;
        }
    }

    int result = QDialog::Rejected;
    {
        // The dialog holds the address of menu, so menu must outlive it. The inner block destroys
        // the dialog before any output is written.
        CKestrelDlg dialog(designSpec, &menu);
        // Beside the dialog when the check found something; a clean design shows nothing extra.
        attachFindingsWindow(findings, layerNamesOf(designSpec), &dialog, dialog.view());
        result = prompts.runSettings(dialog);
    }
    // Anything but Accepted counts as Cancel, including closing the window.
    if (result != QDialog::Accepted) {
        return kExitOk;   // Cancel writes nothing
    }
    // The folder is made only now, so a cancelled run leaves no empty folder behind.
    QString problem;
    if (!prepareFolder(folder, problem)) {
        prompts.showProblem(problem);
        return kExitOutputFailed;
    }
    // The call reports failures as a list, not by stopping the session: one entry is enough for
    // kExitOutputFailed, even if other outputs were written.
    const std::vector<OutputFailure> failures = generateMenuAssets(designSpec, folderSpec, menu);
    if (!failures.empty()) {
        prompts.showProblem(failureMessage(folderSpec, failures));
        return kExitOutputFailed;
    }
    return kExitOk;
}

// The application object comes first, since the argument parsing reads its list and the dialogs
// need it.
int runInteractive(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setDesktopFileName(QStringLiteral("kestrel"));
    QApplication::setWindowIcon(applicationIcon());

    // The application object has taken its own options; what is left is [DESIGN [OUTDIR]].
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("the output folder"));
    // parse reports a bad option and returns, where process would end the program itself. Three
    // positional arguments parse without an error text, so that case gets its own words.
    if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 2) {
        const QString why = parser.errorText().isEmpty() ? QStringLiteral("too many arguments")
                                                         : parser.errorText();
        QTextStream(stderr) << "kestrel: " << why << "\nTry 'kestrel --help'.\n";
        return kExitUsage;
    }
    // value gives an empty string for a missing argument, which the session takes as a request to
    // ask.
    const QString design = parser.positionalArguments().value(0);
    const QString folder = parser.positionalArguments().value(1);

    // Shutdown mirrors startup in reverse, and no return lies between them. The session's dialog
    // is already gone when imaging is left, so keep any new early exit outside this stretch.
    initPlatform(0);
    enterImaging();
    const int status = runInteractiveSession(design, folder, systemPrompts());
    exitImaging();
    terminatePlatform();
    return status;
}

}  // namespace kestrel
