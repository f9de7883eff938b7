#include "app/cli.h"

#include <cstdio>
#include <cstdlib>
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
    "  dvd PAGE... OUTDIR       author a DVD-Video disc whose menu pages are the given designs\n"
    "                           or asset folders (kestrel dvd --help for its options)\n"
    "\n"
    "With no command, or with a design file (and an output folder), Kestrel starts the\n"
    "interactive run with the settings dialog.\n"
    "\n"
    "Exit status: 0 done, 1 some output not written (or a tool failed), 2 design refused or\n"
    "unreadable, 64 usage error, 69 an external tool is not installed.";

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
    static const char* const kHeadless[] = {"generate", "inspect", "dvd", "-h",   "--help",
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
// `status` then holds the exit status (0 after --help). A negative count asks for at least
// that many positional arguments.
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
    const qsizetype given = parser.positionalArguments().size();
    if (expectedPositional < 0 ? given < -expectedPositional : given != expectedPositional) {
        status = usageError(given < std::abs(expectedPositional)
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

int runDvd(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Authors a DVD-Video disc: each PAGE is one menu page, in order, either a design file\n"
        "(analysed with the default settings) or a folder written by generate or by OK in the\n"
        "settings dialog. OUTDIR receives pageN/ (the usual assets), kit/ (menu frames,\n"
        "subpicture state pictures, spumux and dvdauthor files, build.sh), screens/ (each page\n"
        "on a screen), logs/ and VIDEO_TS/. Needs ffmpeg, spumux and dvdauthor (Debian packages\n"
        "ffmpeg and dvdauthor), and genisoimage for --iso.\n"
        "A page or OUTDIR whose name begins with '-' goes after '--'.\n"
        "Exit status: 0 done, 1 an output not written or a tool failed, 2 a page or title file\n"
        "refused, 64 usage error, 69 a tool is not installed."));
    parser.addPositionalArgument(QStringLiteral("PAGE"), QStringLiteral("a design file or asset folder"),
                                 QStringLiteral("PAGE..."));
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("the output folder"));
    const QCommandLineOption title(
        QStringLiteral("title"),
        QStringLiteral("The video that numbered button BUTTON of page PAGE plays (repeatable). "
                       "Files that are not NTSC DVD MPEG-2 are converted."),
        QStringLiteral("PAGE:BUTTON=FILE"));
    const QCommandLineOption placeholders(
        QStringLiteral("placeholder-titles"),
        QStringLiteral("A short labelled title for every numbered button without --title."));
    const QCommandLineOption text(
        QStringLiteral("text"),
        QStringLiteral("Draws TEXT into a text area (repeatable); KEY is main, a numbered button, "
                       "n or p. Vertically centred, cut at the area's edges."),
        QStringLiteral("PAGE:KEY=TEXT"));
    const QCommandLineOption kitOnly(QStringLiteral("kit-only"),
                                     QStringLiteral("Write the authoring kit and stop; run no tool."));
    const QCommandLineOption iso(QStringLiteral("iso"), QStringLiteral("Also master an ISO image."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption bake(
        QStringLiteral("bake-normal"),
        QStringLiteral("Draw the Normal state into the menu video; the subpicture keeps only "
                       "Select and Active (for players that show only the highlighted button)."));
    const QCommandLineOption quiet(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Print nothing but problems."));
    for (const QCommandLineOption& option : {title, placeholders, text, kitOnly, iso, bake, quiet}) {
        parser.addOption(option);
    }
    int status = kExitOk;
    if (!parseCommand(parser, arguments, -2, status)) {
        return status;
    }
    DvdOptions options;
    QStringList positional = parser.positionalArguments();
    options.folderPath = utf8(positional.takeLast());
    for (const QString& page : positional) {
        options.pages.push_back(utf8(page));
    }
    for (const QString& value : parser.values(title)) {
        options.titles.push_back(utf8(value));
    }
    for (const QString& value : parser.values(text)) {
        options.texts.push_back(utf8(value));
    }
    options.placeholderTitles = parser.isSet(placeholders);
    options.kitOnly = parser.isSet(kitOnly);
    options.bakeNormal = parser.isSet(bake);
    options.iso = utf8(parser.value(iso));
    options.quiet = parser.isSet(quiet);
    return runDvdCommand(options);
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
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("generate or inspect"),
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
    if (command == QLatin1String("dvd")) {
        return runDvd(rest);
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
        app = std::strcmp(argv[1], "dvd") == 0 ? makeDvdApplication(argc, argv)
                                               : std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kestrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    const int status = runHeadless(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace kestrel
