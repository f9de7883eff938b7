#include "app/cli.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "app/commands.h"
#include "app/interactive.h"

namespace kestrel {

namespace {

const char* const kSummary =
    "Turns a layered 720 x 480 menu design into DVD still-menu assets.\n"
    "\n"
    "Commands (no window needed):\n"
    "  generate DESIGN OUTDIR   analyse DESIGN with the default settings and write GroupList.txt,\n"
    "                           GP1.txt and the BMP files into OUTDIR (made when missing)\n"
    "  inspect DESIGN           show the canvas, every image with its role, and what analysis\n"
    "                           finds, or why the design is refused\n"
    "  check DESIGN             list what in the design will not work as drawn, by image\n"
    "\n"
    "With no command, or with a design file (and an output folder), Kestrel starts the\n"
    "interactive run with the settings dialog.\n"
    "\n"
    "Exit status: 0 done, 1 some output not written, 2 design refused or unreadable,\n"
    "3 check found warnings (no errors), 4 check found errors, 64 usage error.";

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

int usageError(const QString& message)
{
    const QByteArray bytes =
        (QStringLiteral("kestrel: ") + message + QStringLiteral("\nTry 'kestrel --help'.\n")).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    return kExitUsage;
}

bool isHeadless(const char* first)
{
    static const char* const kHeadless[] = {"generate", "inspect", "check", "-h",      "--help",
                                            "-?",       "--help-all", "-v", "--version"};
    for (const char* word : kHeadless) {
        if (std::strcmp(first, word) == 0) {
            return true;
        }
    }
    return false;
}

std::string utf8(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Parses the arguments after the command. False (with the message printed) on a usage error;
// `status` then holds the exit status (0 after --help).
bool parseCommand(QCommandLineParser& parser, const QStringList& arguments, int expectedPositional,
                  int& status)
{
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        status = usageError(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printOut(parser.helpText());
        status = kExitOk;
        return false;
    }
    if (parser.positionalArguments().size() != expectedPositional) {
        status = usageError(parser.positionalArguments().size() < expectedPositional
                                ? QStringLiteral("missing arguments")
                                : QStringLiteral("too many arguments"));
        return false;
    }
    return true;
}

int runGenerate(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Analyses DESIGN with the default settings and writes the menu assets "
                       "into OUTDIR, printing the name of every file written."));
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("the output folder"));
    const QCommandLineOption quiet(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Print nothing but problems."));
    parser.addOption(quiet);
    int status = kExitOk;
    if (!parseCommand(parser, arguments, 2, status)) {
        return status;
    }
    GenerateOptions options;
    options.designPath = utf8(parser.positionalArguments().at(0));
    options.folderPath = utf8(parser.positionalArguments().at(1));
    options.quiet = parser.isSet(quiet);
    return runGenerateCommand(options);
}

int runInspect(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the canvas of DESIGN, every image with its role, name, rectangle, "
                       "visibility and opacity, and the analysed menu design or the reason it "
                       "is refused."));
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOption(json);
    int status = kExitOk;
    if (!parseCommand(parser, arguments, 1, status)) {
        return status;
    }
    InspectOptions options;
    options.designPath = utf8(parser.positionalArguments().at(0));
    options.json = parser.isSet(json);
    return runInspectCommand(options);
}

int runCheck(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Analyses DESIGN as generate would and lists, by image, what will not work "
                       "as drawn: errors (the menu will be wrong), warnings (it will probably look "
                       "or behave wrong) and notes.\n"
                       "Exit status: 0 no errors or warnings, 3 warnings only, 4 errors, "
                       "2 design refused or unreadable, 64 usage error."));
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOption(json);
    int status = kExitOk;
    if (!parseCommand(parser, arguments, 1, status)) {
        return status;
    }
    CheckOptions options;
    options.designPath = utf8(parser.positionalArguments().at(0));
    options.json = parser.isSet(json);
    return runCheckCommand(options);
}

int runHeadless(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (arguments.isEmpty()) {
        arguments << QStringLiteral("kestrel");
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kSummary));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("generate, inspect or check"),
                                 QStringLiteral("[command [arguments]]"));
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        printOut(parser.helpText());
        return kExitOk;
    }
    if (parser.isSet(version)) {
        printOut(QStringLiteral("kestrel ") + QStringLiteral(KESTREL_VERSION) + QLatin1Char('\n'));
        return kExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty()) {
        return usageError(QStringLiteral("no command"));
    }
    const QString command = rest.takeFirst();
    rest.prepend(arguments.first() + QLatin1Char(' ') + command);
    if (command == QLatin1String("generate")) {
        return runGenerate(rest);
    }
    if (command == QLatin1String("inspect")) {
        return runInspect(rest);
    }
    if (command == QLatin1String("check")) {
        return runCheck(rest);
    }
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

}  // namespace

int runKestrel(int argc, char** argv)
{
    if (argc < 2 || argv[1] == nullptr || !isHeadless(argv[1])) {
        return runInteractive(argc, argv);
    }
    // The headless commands need no display: a core application is enough. When the caller
    // already has an application object (tests), it is used as it is.
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kestrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    const int status = runHeadless(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace kestrel
