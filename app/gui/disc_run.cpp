/*
 * Runs the disc window from its arguments to its exit status. Help and surplus words are settled
 * from argv alone, before the application object exists; the parser then checks what that object
 * left. The window lives between the setup and the teardown of the platform and imaging layers. A
 * refused project does not end the run, but it decides the status returned once the window is
 * closed.
 */
#include "app/gui/disc_run.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <cstring>

#include "app/gui/window_system.h"
#include "core/exit_status.h"
#include "imaging/platform.h"
#include "ui/disc/disc_window.h"

namespace kestrel {

namespace {

void printError(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

namespace {

const char* const kDiscHelp =
    "Usage: kestrel disc [PROJECT.kdisc]\n"
    "Opens the disc window: the pages of a disc with their buttons' films and texts, the disc's settings,\n"
    "and Build. PROJECT.kdisc is a disc project that the window or 'kestrel dvd ... --save' wrote.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Displays help on commandline options.\n"
    "\n"
    "Arguments:\n"
    "  PROJECT     the disc project (.kdisc)\n";

}  // namespace

int runDiscWindow(int argc, char** argv)
{
    // Help needs no window system.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0 ||
                                   std::strcmp(argv[i], "--help-all") == 0)) {
            std::fputs(kDiscHelp, stdout);
            return kExitOk;
        }
    }
    // More than one word that is not an option of the window system: a usage error before any
    // window system is needed.
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && argv[i][0] != '-') {
            ++words;
        }
    }
    if (words > 1) {
        printError(QStringLiteral("kestrel: too many arguments: kestrel disc [PROJECT.kdisc]\nTry 'kestrel --help'."));
        return kExitUsage;
    }
    const std::unique_ptr<QApplication> app = startWindowSystem(
        argc, argv, QStringLiteral("the disc window"),
        QStringLiteral("'kestrel dvd PROJECT.kdisc' builds a disc project without a window"));
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("PROJECT"), QStringLiteral("the disc project (.kdisc)"),
                                 QStringLiteral("[PROJECT.kdisc]"));
    // QApplication removes the options it recognises, so its own list is parsed here, not argv.
    // parse() reports failure instead of exiting as process() would, which keeps the wording and
    // status in this function. With too many words errorText() is empty, hence the fallback text.
    if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 1) {
        printError(QStringLiteral("kestrel: ") +
                   (parser.errorText().isEmpty() ? QStringLiteral("too many arguments") : parser.errorText()) +
                   QStringLiteral("\nTry 'kestrel --help'."));
        return kExitUsage;
    }
    QSettings settings;
    initPlatform(0);
    enterImaging();
    int status = kExitOk;
    {
        disc::DiscPrompts prompts = disc::systemDiscPrompts();
        // A refused project is said on stderr too, for a run started from a terminal.
        const auto show = prompts.showProblem;
        // The lambda holds its own copy of the earlier prompt; calling prompts.showProblem from
        // inside it would call the replacement again.
        prompts.showProblem = [show](QWidget* parent, const QString& text) {
            printError(text);
            show(parent, text);
        };
        // The inner scope destroys the window before exitImaging() and terminatePlatform() run
        // below.
        disc::DiscWindow window(settings, prompts);
        window.show();
        const QString project = parser.positionalArguments().value(0);
        if (!project.isEmpty() && !window.openProject(project)) {
            status = kExitDesignRefused;
        }
        const int ran = QApplication::exec();
        // The event loop's result counts only if the project opened; otherwise a normal close with
        // 0 would hide the refusal.
        if (status == kExitOk) {
            status = ran;
        }
    }
    exitImaging();
    terminatePlatform();
    return status;
}

}  // namespace kestrel
