#include "app/interactive.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "generate/generate.h"
#include "imaging/file_spec.h"
#include "imaging/platform.h"
#include "ui/dialog/app_icon.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {

namespace {

QString chooseDesignFileWithDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("Open a menu design"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("psd"));
    dialog.setNameFilters({QStringLiteral("Photoshop documents (*.psd)"),
                           QStringLiteral("All files (*)")});
    dialog.setWindowIcon(applicationIcon());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString chooseFolderWithDialog(const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose the output folder"),
                                             startFolder, QFileDialog::ShowDirsOnly);
}

void showProblemBox(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrel"), text, QMessageBox::Ok);
    box.setWindowIcon(applicationIcon());
    box.exec();
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString refusalMessage(const QString& designPath, const std::string& reason)
{
    return QStringLiteral("Cannot use %1: %2").arg(QDir::toNativeSeparators(designPath),
                                                   fromUtf8(reason));
}

QString failureMessage(const QString& folder, const std::vector<OutputFailure>& failures)
{
    QString text;
    QTextStream out(&text);
    out << "These outputs could not be written to " << QDir::toNativeSeparators(folder) << ":\n";
    for (const OutputFailure& failure : failures) {
        out << "\n" << fromUtf8(failure.fileName) << ": " << fromUtf8(failure.reason);
    }
    return text;
}

FileSpec fileSpecOf(const QString& path)
{
    FileSpec spec;
    pathToFileSpec(path.toStdString(), spec);
    return spec;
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
    if (!analyzeDesign(designSpec, menu, &reason)) {
        prompts.showProblem(refusalMessage(design, reason));
        return kExitDesignRefused;
    }

    int result = QDialog::Rejected;
    {
        CKestrelDlg dialog(designSpec, &menu);
        result = prompts.runSettings(dialog);
    }
    if (result != QDialog::Accepted) {
        return kExitOk;   // Cancel writes nothing
    }
    const std::vector<OutputFailure> failures = generateMenuAssets(designSpec, folderSpec, menu);
    if (!failures.empty()) {
        prompts.showProblem(failureMessage(folder, failures));
        return kExitOutputFailed;
    }
    return kExitOk;
}

int runInteractive(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setDesktopFileName(QStringLiteral("kestrel"));
    QApplication::setWindowIcon(applicationIcon());

    QStringList positional = QApplication::arguments();
    positional.removeFirst();
    if (positional.size() > 2) {
        QTextStream(stderr) << "usage: kestrel [DESIGN.psd [OUTPUT_FOLDER]]\n";
        return kExitUsage;
    }
    const QString design = positional.value(0);
    const QString folder = positional.value(1);

    initPlatform(0);
    enterImaging();
    const int status = runInteractiveSession(design, folder, systemPrompts());
    exitImaging();
    terminatePlatform();
    return status;
}

}  // namespace kestrel
