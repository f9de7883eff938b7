#include "app/gui/interactive.h"

#include <memory>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QPoint>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "app/gui/window_system.h"
#include "check/check_design.h"
#include "generate/asset_set.h"
#include "generate/generate.h"
#include "generate/output_report.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "imaging/platform.h"
#include "ui/dialog/app_icon.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/findings/findings_window.h"

namespace kestrel {

namespace {

// --- what the next run starts from -------------------------------------------------------------

const QString kDesignFolderKey = QStringLiteral("designFolder");
const QString kOutputFolderKey = QStringLiteral("outputFolder");
const QString kCustomColorsKey = QStringLiteral("customColors");
const QString kDialogPositionKey = QStringLiteral("dialogPosition");

// A remembered folder that still exists; empty otherwise.
QString rememberedFolder(const QSettings& settings, const QString& key)
{
    const QString folder = settings.value(key).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolder(QSettings& settings, const QString& key, const QString& folder)
{
    settings.setValue(key, QFileInfo(folder).absoluteFilePath());
}

// The colour picker's custom colours are the process's: they are put back before the dialog
// runs and kept after it.
void restoreCustomColors(const QSettings& settings)
{
    const QStringList names = settings.value(kCustomColorsKey).toStringList();
    for (int i = 0; i < QColorDialog::customCount() && i < names.size(); ++i) {
        const QColor color(names.at(i));
        if (color.isValid()) {
            QColorDialog::setCustomColor(i, color);
        }
    }
}

void keepCustomColors(QSettings& settings)
{
    QStringList names;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        names << QColorDialog::customColor(i).name();
    }
    settings.setValue(kCustomColorsKey, names);
}

std::optional<QPoint> rememberedPosition(const QSettings& settings)
{
    const QVariant value = settings.value(kDialogPositionKey);
    if (!value.canConvert<QPoint>()) {
        return std::nullopt;
    }
    return value.toPoint();
}

// --- telling the user --------------------------------------------------------------------------

QString chooseDesignFileWithDialog(const QString& startFolder)
{
    QFileDialog dialog(nullptr, QStringLiteral("Open a menu design"), startFolder);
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

// The problem, and the choice of another folder or none.
QString chooseAnotherFolderWithDialog(const QString& problem, const QString& startFolder)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrel"), problem, QMessageBox::NoButton,
                    QApplication::activeModalWidget());
    box.setWindowIcon(applicationIcon());
    QPushButton* another = box.addButton(QStringLiteral("Choose &another folder\u2026"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(another);
    box.exec();
    if (box.clickedButton() != another) {
        return {};
    }
    return QFileDialog::getExistingDirectory(QApplication::activeModalWidget(),
                                             QStringLiteral("Choose another output folder \u2014 Kestrel"),
                                             startFolder, QFileDialog::ShowDirsOnly);
}

void showProblemBox(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrel"), text, QMessageBox::Ok);
    box.setWindowIcon(applicationIcon());
    box.exec();
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

void printError(const QString& lines)
{
    const QByteArray bytes = (lines + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// A problem that ends the run or spoils its outputs: on stderr, for a user who started the run
// from a terminal or a script, and in the message the user sees. `details` are the lines for
// stderr, the same as the command line prints; the message leads them with `heading`.
void reportProblem(const InteractivePrompts& prompts, const QString& details,
                   const QString& heading = {})
{
    printError(details);
    prompts.showProblem(heading.isEmpty() ? details : heading + QStringLiteral("\n\n") + details);
}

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
QString failureLines(const FileSpec& folder, const std::vector<OutputFailure>& failures)
{
    QStringList lines;
    for (const std::string& line : notWrittenLines(folder, failures)) {
        lines << fromUtf8(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// Makes the output folder when missing and tries a file in it. Empty when the folder can take
// the outputs; else the line for the user, "FOLDER: the output folder cannot be made: REASON"
// or "FOLDER: the output folder cannot be written: REASON".
QString outputFolderProblem(const QString& folder)
{
    std::string problem;
    const QString shown = QDir::toNativeSeparators(folder);
    if (!prepareOutputFolder(fileSpecOf(folder), shown.toStdString(), problem)) {
        return fromUtf8(problem);
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kestrel-XXXXXX")));
    if (!probe.open()) {
        return shown + QStringLiteral(": the output folder cannot be written: ") + probe.errorString();
    }
    return {};
}

}  // namespace

QString writeFailureSummary(const QString& folder, const std::vector<OutputFailure>& failures,
                            std::size_t heldBackCount)
{
    std::vector<std::string> reasons;   // in the order met
    std::map<std::string, int> counts;
    for (const OutputFailure& f : failures) {
        if (counts[f.reason]++ == 0) {
            reasons.push_back(f.reason);
        }
    }
    QStringList lines;
    for (const std::string& reason : reasons) {
        const int n = counts[reason];
        lines << QStringLiteral("%1 %2 not written into %3: %4")
                     .arg(n)
                     .arg(n == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                     .arg(QDir::toNativeSeparators(folder), fromUtf8(reason));
    }
    lines << (heldBackCount == 0
                  ? QStringLiteral("None were written.")
                  : QStringLiteral("The %1 other %2 of the set %3 not put in without %4: the folder is as it was.")
                        .arg(heldBackCount)
                        .arg(heldBackCount == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                        .arg(heldBackCount == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                        .arg(failures.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    lines << QStringLiteral("Your settings are kept: choose another folder, or go back to the dialog.");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Words that can only be [DESIGN [OUTDIR]]: without options of the window system (some of
// which take a value), more than two is a usage error before any window system is needed.
bool tooManyWords(int argc, char** argv)
{
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '-') {
            return false;
        }
        ++words;
    }
    return words > 2;
}

int usageError(const QString& why)
{
    printError(QStringLiteral("kestrel: ") + why + QStringLiteral("\nTry 'kestrel --help'."));
    return kExitUsage;
}

}  // namespace

InteractivePrompts systemPrompts()
{
    InteractivePrompts prompts;
    prompts.chooseDesignFile = chooseDesignFileWithDialog;
    prompts.chooseOutputFolder = chooseFolderWithDialog;
    prompts.runSettings = [](CKestrelDlg& dialog) { return dialog.exec(); };
    prompts.showProblem = showProblemBox;
    prompts.chooseAnotherFolder = chooseAnotherFolderWithDialog;
    return prompts;
}

int showStartProblem(int argc, char** argv, const char* text, int status)
{
    const std::unique_ptr<QApplication> app = startWindowSystemForMessage(argc, argv, status);
    if (app) {
        showProblemBox(QString::fromUtf8(text));
    }
    return status;
}

int runInteractiveSession(const QString& designPath, const QString& outputFolder,
                          const InteractivePrompts& prompts, QSettings& settings)
{
    QString design = designPath;
    QString folder = outputFolder;
    if (design.isEmpty()) {
        design = prompts.chooseDesignFile(rememberedFolder(settings, kDesignFolderKey));
        if (design.isEmpty()) {
            return kExitOk;   // the user changed their mind: nothing to do
        }
    }
    const QString designFolder = QFileInfo(design).absolutePath();
    rememberFolder(settings, kDesignFolderKey, designFolder);
    if (folder.isEmpty()) {
        const QString lastOutput = rememberedFolder(settings, kOutputFolderKey);
        folder = prompts.chooseOutputFolder(lastOutput.isEmpty() ? designFolder : lastOutput);
        if (folder.isEmpty()) {
            folder = designFolder;   // no folder chosen: the outputs go beside the design
        } else {
            rememberFolder(settings, kOutputFolderKey, folder);
        }
    } else {
        rememberFolder(settings, kOutputFolderKey, folder);
    }

    const FileSpec designSpec = fileSpecOf(design);
    // Opened and parsed once: analysis, the check, the preview and generation share it.
    const auto importer = std::make_shared<ImageImporter>(designSpec);
    MenuDesign menu;
    std::string reason;
    // The design check comes with the analysis; where it cannot finish (an image only it
    // reads), the run goes on as analysis alone allows.
    std::vector<Finding> findings;
    if (!analyzeAndCheckDesign(*importer, menu, findings, &reason)) {
        findings.clear();
        if (!analyzeDesign(*importer, menu, &reason)) {
            reportProblem(prompts, refusalMessage(design, reason));
            return kExitDesignRefused;
        }
    }

    // A folder that cannot take the outputs is replaced before any editing.
    for (QString problem = outputFolderProblem(folder); !problem.isEmpty(); problem = outputFolderProblem(folder)) {
        printError(problem);
        const QString other = prompts.chooseAnotherFolder
                                  ? prompts.chooseAnotherFolder(problem, QFileInfo(folder).absolutePath())
                                  : QString();
        if (other.isEmpty()) {
            if (!prompts.chooseAnotherFolder) {
                prompts.showProblem(problem);
            }
            return kExitOutputFailed;
        }
        folder = other;
        rememberFolder(settings, kOutputFolderKey, folder);
    }

    int result = QDialog::Rejected;
    bool writeFailed = false;
    restoreCustomColors(settings);
    {
        CKestrelDlg dialog(designSpec, importer, &menu);
        // Under the preview when the check found something; a clean design shows nothing extra.
        attachFindingsPanel(findings, layerNamesOf(*importer), dialog);
        dialog.placeOnScreen(rememberedPosition(settings));
        // At OK and Apply: the outputs are written while the dialog is still open, so that a
        // failure loses no edit and another folder can be tried.
        bool attempted = false;
        const auto write = [&]() -> WriteOutcome {
            attempted = true;
            for (;;) {
                const FileSpec folderSpec = fileSpecOf(folder);
                QString problem = outputFolderProblem(folder);
                if (problem.isEmpty()) {
                    // The record is written as edited: generate fits the thumbnails of a copy, so
                    // that every write (Apply, then OK) starts from the design's own rectangles.
                    // The whole set or nothing: a set that fails leaves the folder as it was.
                    MenuDesign written = menu;
                    const AssetSetResult set = writeAssetSet(*importer, folderSpec, written);
                    if (set.complete()) {
                        writeFailed = false;
                        return WriteOutcome::Written;
                    }
                    QString lines = failureLines(folderSpec, set.failures);
                    const std::string heldBack = heldBackLine(QDir::toNativeSeparators(folder).toStdString(), set);
                    if (!heldBack.empty()) {
                        lines += QLatin1Char('\n') + fromUtf8(heldBack);
                    }
                    printError(lines);
                    writeFailed = true;
                    if (!prompts.chooseAnotherFolder) {
                        // No other folder to offer: the run ends with the list of what failed.
                        prompts.showProblem(QStringLiteral("Some outputs could not be written:\n\n") + lines);
                        return WriteOutcome::NotWrittenFinally;
                    }
                    problem = writeFailureSummary(folder, set.failures, set.heldBack);
                } else {
                    printError(problem);
                }
                writeFailed = true;
                const QString other = prompts.chooseAnotherFolder
                                          ? prompts.chooseAnotherFolder(problem, QFileInfo(design).absolutePath())
                                          : QString();
                if (other.isEmpty()) {
                    if (!prompts.chooseAnotherFolder) {
                        prompts.showProblem(problem);
                        return WriteOutcome::NotWrittenFinally;
                    }
                    return WriteOutcome::NotWritten;   // back to the dialog, every edit kept
                }
                folder = other;
                rememberFolder(settings, kOutputFolderKey, folder);
            }
        };
        dialog.setWriter(write);
        result = prompts.runSettings(dialog);
        if (result == QDialog::Accepted && !attempted) {
            write();   // accepted without the OK button's way (a test's answer)
        }
        if (dialog.hasBeenShown()) {
            settings.setValue(kDialogPositionKey, dialog.pos());   // only where it was shown
        }
    }
    keepCustomColors(settings);
    if (writeFailed) {
        return kExitOutputFailed;   // the run ended after a write that failed
    }
    return kExitOk;   // written at OK (result Accepted); Cancel writes nothing
}

int runInteractive(int argc, char** argv)
{
    if (tooManyWords(argc, argv)) {
        return usageError(QStringLiteral("too many arguments"));
    }
    const std::unique_ptr<QApplication> app =
        startWindowSystem(argc, argv, QStringLiteral("the settings dialog"),
                          QStringLiteral("'kestrel generate DESIGN OUTDIR' writes the menu assets without a window"));

    // The application object has taken its own options; what is left is [DESIGN [OUTDIR]].
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("the output folder"));
    if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 2) {
        return usageError(parser.errorText().isEmpty() ? QStringLiteral("too many arguments")
                                                       : parser.errorText());
    }
    const QString design = parser.positionalArguments().value(0);
    const QString folder = parser.positionalArguments().value(1);

    QSettings settings;
    initPlatform(0);
    enterImaging();
    const int status = runInteractiveSession(design, folder, systemPrompts(), settings);
    exitImaging();
    terminatePlatform();
    return status;
}

}  // namespace kestrel
