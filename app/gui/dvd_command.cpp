#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "app/gui/dvd_command.h"
#include "dvd/disc_author.h"
#include "imaging/file_spec.h"
#include "project/disc_project.h"

namespace kestrel {

namespace {

// The lines on standard output and error, and the conversions' progress as one line on
// standard error: updated in place on a terminal, every few seconds in a log.
class StandardReport : public dvd::DvdReport {
public:
    explicit StandardReport(bool quiet)
        : progressLine_(dvd::ProgressReporter::modeFor(quiet), dvd::ProgressReporter::steadyClock(),
                        dvd::ProgressReporter::standardError())
    {
    }
    ~StandardReport() override { progressLine_.clear(); }

    void progress(const std::string& line) override
    {
        progressLine_.clear();
        print(stdout, line);
    }
    void output(const std::string& text) override
    {
        progressLine_.clear();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    void problem(const std::string& line) override
    {
        progressLine_.clear();
        std::fflush(stdout);
        print(stderr, line);
    }
    void conversionProgress(const dvd::ProgressFigures& /*figures*/, const std::string& line) override
    {
        progressLine_.show(line);
    }

private:
    dvd::ProgressReporter progressLine_;

    static void print(std::FILE* stream, const std::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    }
};

QtMessageHandler gPreviousHandler = nullptr;

// The offscreen platform asks for a runtime folder that a command-line run (a CI job, root)
// often has no reason to set; Qt's note about it would read like a problem of the disc.
void dropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
        return;
    }
    if (gPreviousHandler != nullptr) {
        gPreviousHandler(type, context, message);
    }
}

}  // namespace

std::unique_ptr<QCoreApplication> makeDvdApplication(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    gPreviousHandler = qInstallMessageHandler(dropRuntimeFolderNote);
    return std::make_unique<QGuiApplication>(argc, argv);
}

int runDvdCommand(const DvdCommand& command)
{
    StandardReport report(command.options.quiet);
    DvdOptions options = command.options;
    if (!command.project.empty()) {
        // The project's paths are its folder's; the command line's, the current folder's.
        const project::ProjectReading reading = project::readProject(pathFromUtf8(command.project));
        for (const project::ProjectProblem& problem : reading.problems) {
            report.problem(problem.text());
        }
        if (!reading.problems.empty()) {
            return kExitDesignRefused;
        }
        options = project::overlay(reading.options,
                                   project::withAbsolutePaths(options, std::filesystem::current_path()),
                                   command.flagsOff);
        if (options.pages.empty()) {
            report.problem(command.project + ": the project has no pages: add them in the disc window (kestrel disc " +
                           command.project + ")");
            return kExitUsage;
        }
        if (options.outdir.empty()) {
            report.problem(command.project + ": the project names no output folder: give OUTDIR after the project, "
                                             "or choose one in the disc window");
            return kExitUsage;
        }
    }
    if (!command.save.empty()) {
        // A project keeps what the build would accept: a value of the wrong form is not saved.
        const std::vector<std::string> problems = project::valueProblems(options);
        for (const std::string& problem : problems) {
            report.problem(problem);
        }
        if (!problems.empty()) {
            report.problem(command.save + ": not written");
            return kExitUsage;
        }
        std::string error;
        if (!project::writeProject(options, pathFromUtf8(command.save), error)) {
            report.problem(error);
            return kExitOutputFailed;
        }
        if (!options.quiet) {
            report.problem(command.save + ": the disc's project (kestrel dvd " + command.save + " builds it again)");
        }
    }
    return dvd::authorDvd(options, report);
}

}  // namespace kestrel
