#include "app/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/commands.h"
#include "app/gui_module.h"
#include "project/disc_options.h"

namespace kestrel {

namespace {

// Writes UTF-8 whatever the locale is. No newline is added, so the text must bring its own.
void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Ends the line itself, unlike printOut, so callers pass the text without a newline.
void printError(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The runs that need the GUI libraries, from the module that holds them; null, with the
// problem told in one line on stderr, when it cannot be opened. `heading` names what cannot
// go on.
const GuiRuns* guiRuns(const QString& heading)
{
    QString problem;
    const GuiRuns* runs = openGuiModule(problem);
    if (runs == nullptr) {
        // Pushes out what was already printed, so that the problem comes after it when both
        // streams go to the same terminal or file.
        std::fflush(stdout);
        printError(QStringLiteral("kestrel: ") + heading + QStringLiteral(": ") + problem);
    }
    return runs;
}

// Returns the status as well as printing, so that a caller can report and leave in one statement.
// The prefix and the hint are put around the message here and must not be part of it.
int usageError(const QString& message)
{
    const QByteArray bytes =
        (QStringLiteral("kestrel: ") + message + QStringLiteral("\nTry 'kestrel --help'.\n")).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    return kExitUsage;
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
    // Parsing happens in this function, so the caller must have added its own options and
    // positional arguments before the call.
    parser.addHelpOption();
    // parse() only reports a failure, where process() would print and end the program by itself.
    // That lets the status go back through the runner to runKestrel, which still flushes the
    // streams.
    if (!parser.parse(arguments)) {
        status = usageError(parser.errorText());
        return false;
    }
    // Looked at before the arguments are counted, so that 'kestrel generate --help' works without
    // DESIGN and OUTDIR.
    if (parser.isSet(QStringLiteral("help"))) {
        printOut(parser.helpText());
        status = kExitOk;
        return false;
    }
    const qsizetype given = parser.positionalArguments().size();
    // With 2, three words are too many; with -2 they pass, since 3 is not below 2. A negative
    // count can fail only by too few words, so the comparison with its absolute value then picks
    // "missing arguments".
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
    // Both positions exist, because parseCommand has accepted exactly two words.
    options.designPath = utf8(parser.positionalArguments().at(0));
    options.folderPath = utf8(parser.positionalArguments().at(1));
    options.quiet = parser.isSet(quiet);
    return runGenerateCommand(options);
}

// inspect and check take the same command line: one DESIGN and --json.
template <typename Options>
bool parseDesignCommand(const QStringList& arguments, const QString& description, Options& options,
                        int& status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("the menu design (.psd)"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOption(json);
    if (!parseCommand(parser, arguments, 1, status)) {
        return false;
    }
    // The template needs only these two members by name, a string designPath and a bool json; the
    // option structs share no base class.
    options.designPath = utf8(parser.positionalArguments().at(0));
    options.json = parser.isSet(json);
    return true;
}

int runInspect(const QStringList& arguments)
{
    InspectOptions options;
    int status = kExitOk;
    if (!parseDesignCommand(
            arguments,
            QStringLiteral("Shows the canvas of DESIGN, every image with its role, name, rectangle, "
                           "visibility and opacity, and the analysed menu design or the reason it "
                           "is refused."),
            options, status)) {
        return status;
    }
    return runInspectCommand(options);
}

int runCheck(const QStringList& arguments)
{
    CheckOptions options;
    int status = kExitOk;
    if (!parseDesignCommand(
            arguments,
            QStringLiteral("Analyses DESIGN as generate would and lists, by image, what will not work "
                           "as drawn: errors (the menu will be wrong), warnings (it will probably look "
                           "or behave wrong) and notes.\n"
                           "Exit status: 0 no errors or warnings, 3 warnings only, 4 errors, "
                           "2 design refused or unreadable, 64 usage error."),
            options, status)) {
        return status;
    }
    return runCheckCommand(options);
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
        "The pages share one standard (720 x 480 NTSC or 720 x 576 PAL), which menus and titles\n"
        "are encoded in.\n"
        "kestrel dvd PROJECT.kdisc [OUTDIR] [options] builds the disc of a project that the disc\n"
        "window or --save wrote; options given here replace the project's (a --title or a\n"
        "--play-all what the project has that button play), and --no-placeholder-titles and\n"
        "--no-bake-normal turn its flags off.\n"
        "A page or OUTDIR whose name begins with '-' goes after '--'.\n"
        "Exit status: 0 done, 1 an output not written or a tool failed, 2 a page, title file or\n"
        "project refused, 64 usage error, 69 a tool is not installed."));
    // Every option of the disc from the table the disc project shares (project/disc_options.h).
    std::vector<std::pair<const project::DiscOption*, QCommandLineOption>> options;
    for (const project::DiscOption& row : project::kDiscOptions) {
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        const QString help = QString::fromUtf8(row.help.data(), qsizetype(row.help.size()));
        if (row.positional) {
            parser.addPositionalArgument(name, help,
                                         QString::fromUtf8(row.valueName.data(), qsizetype(row.valueName.size())));
            continue;
        }
        QStringList names{name};
        if (row.shortName != 0) {
            names.prepend(QString(QLatin1Char(row.shortName)));
        }
        const QCommandLineOption option =
            row.kind == project::OptionKind::Flag
                ? QCommandLineOption(names, help)
                : QCommandLineOption(names, help, QString::fromUtf8(row.valueName.data(), qsizetype(row.valueName.size())));
        parser.addOption(option);
        options.emplace_back(&row, option);
    }
    // A flag that a project keeps can be turned off over the project.
    std::vector<std::pair<const project::DiscOption*, QCommandLineOption>> flagsOff;
    for (const project::DiscOption& row : project::kDiscOptions) {
        if (row.kind != project::OptionKind::Flag || !row.saved) {
            continue;
        }
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        const QCommandLineOption off(
            QString::fromUtf8(project::kFlagOffPrefix.data(), qsizetype(project::kFlagOffPrefix.size())) + name,
            QStringLiteral("Not --%1, though the project has it.").arg(name));
        parser.addOption(off);
        flagsOff.emplace_back(&row, off);
    }
    const QCommandLineOption save(QStringLiteral("save"),
                                  QStringLiteral("Also save the disc as a project (paths relative to its folder), "
                                                 "which kestrel dvd and kestrel disc open."),
                                  QStringLiteral("PROJECT.kdisc"));
    parser.addOption(save);
    int status = kExitOk;
    if (!parseCommand(parser, arguments, -1, status)) {
        return status;
    }
    DvdCommand command;
    DvdOptions& dvd = command.options;
    QStringList positional = parser.positionalArguments();
    if (project::isProjectPath(utf8(positional.first()))) {
        if (positional.size() > 2) {
            return usageError(QStringLiteral("too many arguments: a project (%1) is followed by OUTDIR at most; its "
                                             "pages are in the project")
                                  .arg(positional.first()));
        }
        command.project = utf8(positional.takeFirst());
        if (!positional.isEmpty()) {
            dvd.outdir = utf8(positional.takeLast());
        }
    } else {
        if (positional.size() < 2) {
            return usageError(QStringLiteral("missing arguments"));
        }
        dvd.outdir = utf8(positional.takeLast());
        for (const QString& page : positional) {
            dvd.pages.push_back(utf8(page));
        }
    }
    for (const auto& [row, option] : options) {
        switch (row->kind) {
        case project::OptionKind::Flag:
            dvd.*(row->flag) = parser.isSet(option);
            break;
        case project::OptionKind::Value:
            dvd.*(row->value) = utf8(parser.value(option));
            break;
        case project::OptionKind::List:
            for (const QString& value : parser.values(option)) {
                (dvd.*(row->list)).push_back(utf8(value));
            }
            break;
        }
    }
    for (const auto& [row, off] : flagsOff) {
        if (!parser.isSet(off)) {
            continue;
        }
        if (dvd.*(row->flag)) {
            return usageError(QStringLiteral("--%1 and --%2: give one or the other").arg(off.names().constFirst(),
                                                                                     QString::fromUtf8(row->name.data(), qsizetype(row->name.size()))));
        }
        command.flagsOff.emplace_back(row->name);
    }
    command.save = utf8(parser.value(save));
    if (parser.isSet(save) && !project::isProjectPath(command.save)) {
        return usageError(QStringLiteral("--save %1: a disc project's name ends in .kdisc").arg(parser.value(save)));
    }
    const GuiRuns* gui = guiRuns(QStringLiteral("dvd cannot run"));
    return gui != nullptr ? gui->runDvd(command) : kExitUnavailable;
}

// A command of the command line: `kestrel NAME ARGUMENTS...`. The runner gets the words after
// the name, led by "kestrel NAME" for its help text.
struct Command {
    const char* name;
    const char* synopsis;   // its arguments, as --help shows them
    const char* summary;    // what it does, for --help
    int (*run)(const QStringList& arguments);
};

// Every command. --help, the choice between a command and the interactive run, and the
// suggestion for a mistyped name all come from here: a new command is one more line.
const Command kCommands[] = {
    {"generate", "DESIGN OUTDIR",
     "analyse DESIGN with the default settings and write GroupList.txt, GP1.txt and the BMP "
     "files into OUTDIR (made when missing)",
     runGenerate},
    {"inspect", "DESIGN",
     "show the canvas, every image with its role, and what analysis finds, or why the design "
     "is refused",
     runInspect},
    {"check", "DESIGN",
     "list what in the design will not work as drawn, by image (exit status 3 for warnings, "
     "4 for errors)",
     runCheck},
    {"dvd", "PAGE... OUTDIR",
     "author a DVD-Video disc whose menu pages are the given designs or asset folders, or the "
     "disc of a project (kestrel dvd --help for its options)",
     runDvd},
    // Opens a window: started before any application object, as the interactive run is.
    {"disc", "[PROJECT.kdisc]",
     "open the disc window: the pages with their buttons' films, the disc's settings, Build and Stop; "
     "the disc is kept as a project to open and build again",
     nullptr},
};

// Compares the whole name, case included, so 'Check' is not found here; nearestCommand ignores
// case and can still suggest it. The result points into the static table and stays valid for the
// whole run.
const Command* findCommand(const QString& name)
{
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

// Sets these words apart from the window system's options, which also begin with '-'. runKestrel
// sends a word listed here to runHeadless, and another word with a leading '-' to the interactive
// run.
bool isHelpOrVersion(const QString& word)
{
    static const char* const kOptions[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};
    for (const char* option : kOptions) {
        if (word == QLatin1String(option)) {
            return true;
        }
    }
    return false;
}

// Joins the names in table order, "generate, inspect, check, dvd", for the help text and for the
// unknown-command message.
QString commandNames()
{
    QStringList names;
    for (const Command& command : kCommands) {
        names << QString::fromLatin1(command.name);
    }
    return names.join(QStringLiteral(", "));
}

// `text` broken into lines of at most `width` characters, every line after the first indented
// by `indent` spaces.
QString wrapped(const QString& text, int indent, int width)
{
    QString result;
    // The first line is taken to start at `indent` already, because the caller puts text of that
    // width before it. Starting from 0 would let that line run too far.
    int column = indent;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With indent 10 and width 20, "alpha" reaches 15 and
        // "beta" reaches exactly 20, so both stay; another word would start a new line. A break
        // needs a word already on the line, so a word too long for the room is kept whole on a
        // line of its own.
        if (column > indent && column + 1 + word.size() > width) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            result += QLatin1Char(' ');
            ++column;
        }
        result += word;
        column += static_cast<int>(word.size());
    }
    return result;
}

QString summaryText()
{
    QString text = QStringLiteral(
        "Turns a layered 720 x 480 menu design into DVD still-menu assets.\n\n"
        "Commands (all but disc need no window):\n");
    int column = 0;
    for (const Command& command : kCommands) {
        column = std::max(column, static_cast<int>(std::strlen(command.name) +
                                                   std::strlen(command.synopsis) + 1));
    }
    column += 5;
    for (const Command& command : kCommands) {
        const QString head = QStringLiteral("  %1 %2").arg(QLatin1String(command.name),
                                                         QLatin1String(command.synopsis));
        text += head.leftJustified(column) + wrapped(QString::fromLatin1(command.summary), column, 96) +
                QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "With no command, or with a design file (and an output folder), Kestrel starts the\n"
        "interactive run with the settings dialog.\n"
        "\n"
        "Exit status: 0 done, 1 some output not written (or a tool failed), 2 design refused or\n"
        "unreadable, 3 check found warnings (no errors), 4 check found errors, 64 usage error,\n"
        "69 something the run needs is not available (a display for the interactive run, an\n"
        "external tool for dvd).");
    return text;
}

// Levenshtein distance: the fewest single-character insertions, deletions and replacements
// that turn a into b.
int editDistance(const QString& a, const QString& b)
{
    // Only one row of the distance table is kept. Before round i, row[j] is the distance from the
    // first i - 1 characters of a to the first j of b; at the start a's part is empty, so j
    // insertions are needed.
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value one column to the left, which the loop would otherwise
        // have overwritten. row[0] becomes i, since turning i characters into nothing takes i
        // deletions.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            const int replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            // The three candidates delete a character of a, insert one of b, or keep or replace
            // one. From "dvb" to "dvd" the last cell has 1 + 1, 1 + 1 and 0 + 1 to choose from and
            // takes 1.
            row[static_cast<std::size_t>(j)] =
                std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, replace});
            // The old value of this column, read before the write, is the diagonal for the next
            // one.
            diagonal = above;
        }
    }
    return row[static_cast<std::size_t>(b.size())];
}

// The command that `word` most likely was meant to be: the nearest by edit distance when it is
// at most 2 away, or one that starts with it; null when none is close.
const Command* nearestCommand(const QString& word)
{
    // The table's names are in lower case. Without this step 'DVD' would be three replacements
    // away from "dvd" and get no suggestion.
    const QString typed = word.toLower();
    const Command* nearest = nullptr;
    // One more than the largest distance accepted, as the test below is strict. On a tie the
    // command that comes earlier in the table stays.
    int best = 3;
    for (const Command& command : kCommands) {
        const QString name = QString::fromLatin1(command.name);
        // A beginning of two letters or more counts as distance 0: 'gen' is five insertions from
        // "generate", too far by edit distance. A single letter goes by distance alone, so 'd'
        // still finds dvd at 2.
        const int distance = typed.size() >= 2 && name.startsWith(typed) ? 0 : editDistance(typed, name);
        if (distance < best) {
            best = distance;
            nearest = &command;
        }
    }
    return nearest;
}

// Started from the desktop, or by anything else that gave it no terminal: neither standard
// input nor standard error is one.
bool startedWithoutTerminal()
{
    return ::isatty(STDIN_FILENO) == 0 && ::isatty(STDERR_FILENO) == 0;
}

// The first word is no command, and no file to open in the interactive run either. A word that
// names a file is a design that is not there: without a terminal, where nobody reads stderr, a
// message box says so as well (when `argv`, the program's, is given and a display can show it).
int unknownCommand(const QString& word, int argc, char** argv)
{
    const bool looksLikeAFile = word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('.'));
    QString message = looksLikeAFile
                          ? QStringLiteral("'%1': no such file, and no command of that name").arg(word)
                          : QStringLiteral("unknown command '%1'").arg(word);
    if (const Command* nearest = nearestCommand(word)) {
        message += QStringLiteral("; did you mean '%1'?").arg(QLatin1String(nearest->name));
    }
    message += QStringLiteral("\nThe commands are %1; without one, Kestrel opens an existing design "
                              "file in the settings dialog.")
                   .arg(commandNames());
    const int status = usageError(message);
    if (looksLikeAFile && argv != nullptr && startedWithoutTerminal()) {
        QString problem;
        const GuiRuns* runs = openGuiModule(problem);   // without it, the line is all there is
        if (runs != nullptr && runs->showStartProblem != nullptr) {
            const QString text = QStringLiteral("The design %1 cannot be opened: there is no such file.").arg(word);
            return runs->showStartProblem(argc, argv, utf8(text).c_str(), status);
        }
    }
    return status;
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
    parser.setApplicationDescription(summaryText());
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), commandNames(),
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
    const QString name = rest.takeFirst();
    const Command* command = findCommand(name);
    if (command == nullptr) {
        return unknownCommand(name, 0, nullptr);
    }
    if (command->run == nullptr) {
        return usageError(QStringLiteral("'%1' opens a window: give it as the first word").arg(name));
    }
    rest.prepend(arguments.first() + QLatin1Char(' ') + name);
    return command->run(rest);
}

// The interactive run, from the GUI module.
int runInteractive(int argc, char** argv)
{
    const GuiRuns* gui = guiRuns(QStringLiteral("the settings dialog cannot be shown"));
    return gui != nullptr ? gui->runInteractive(argc, argv) : kExitUnavailable;
}

// The disc window, from the GUI module: `argv` holds the program and the words after "disc"
// (or a project opened from the desktop).
int openDiscWindow(int argc, char** argv)
{
    const GuiRuns* gui = guiRuns(QStringLiteral("the disc window cannot be shown"));
    return gui != nullptr ? gui->runDisc(argc, argv) : kExitUnavailable;
}

}  // namespace

int runKestrel(int argc, char** argv)
{
    if (argc < 2 || argv[1] == nullptr) {
        return runInteractive(argc, argv);
    }
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first == QLatin1String("disc")) {
        // The words after "disc", behind the program's name.
        argv[1] = argv[0];
        return openDiscWindow(argc - 1, argv + 1);
    }
    if (project::isProjectPath(argv[1]) && QFileInfo::exists(first)) {
        return openDiscWindow(argc, argv);   // a project opened from the desktop
    }
    if (findCommand(first) == nullptr && !isHelpOrVersion(first)) {
        // Not a command: the interactive run takes a design file that exists, or options of
        // the window system. Anything else is a mistyped command, told before any window
        // system is needed.
        if (first.startsWith(QLatin1Char('-')) || QFileInfo::exists(first)) {
            return runInteractive(argc, argv);
        }
        return unknownCommand(first, argc, argv);
    }
    // The headless commands need no display: a core application is enough (dvd's comes from
    // the GUI module). When the caller already has an application object (tests), it is used
    // as it is.
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        if (std::strcmp(argv[1], "dvd") == 0) {
            const GuiRuns* gui = guiRuns(QStringLiteral("dvd cannot run"));
            if (gui == nullptr) {
                return kExitUnavailable;
            }
            app.reset(gui->makeDvdApplication(argc, argv));
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    QCoreApplication::setApplicationName(QStringLiteral("kestrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    const int status = runHeadless(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace kestrel
