/*
 * Runs the built command-line program as a separate process and checks what a caller can observe:
 * exit status, both output streams and the files left behind. Tests that need a design write one
 * into the fixture's scratch folder, pass its path as an argument and compare the answer with
 * literal text or with parsed JSON. The statuses pinned here are 0 for success, 1 for outputs that
 * cannot be written, 2 for a refused or unreadable design, 64 for a usage error and 69 for a run
 * without a usable display. Many messages are compared word for word, so a change of wording in
 * the program must be made here too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/files.h"

namespace {

using kestrel::testing::MenuFixture;
using kestrel::testing::menuFixture;

using kestrel::testing::ProgramResult;
using kestrel::testing::RunOptions;

// Runs the program without a display (the commands need none); `options` adds variables.
ProgramResult runKestrelBinary(const QStringList& arguments, const RunOptions& options = {})
{
    return kestrel::testing::runProgram(kestrel::testing::builtProgram(), arguments, options);
}

// GoogleTest builds a new fixture object for each test, so each test has its own scratch folder.
// Fixed names such as "out" and "menu.psd" therefore cannot clash between tests, but within one
// test the same name is the same file.
class CommandLine : public ::testing::Test {
protected:
    // Only joins the name to the folder and creates nothing, which is why tests can also use it
    // for files that must not exist.
    QString path(const char* name) const { return kestrel::testing::qtPath(scratch_ / name); }
    QString design(const MenuFixture& fixture, const char* name = "menu.psd")
    {
        kestrel::testing::writeMenuFixture(fixture, path(name).toStdString());
        return path(name);
    }
    // Checks with EXPECT because the ASSERT macros need a function that returns void. If the text
    // does not parse, the document is null and object() gives an empty object, so the caller's
    // checks go on and fail instead of crashing.
    static QJsonObject json(const ProgramResult& run)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.outText().toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.outText().toStdString();
        return doc.object();
    }

    kestrel::testing::ScratchFolder scratch_;
};

TEST_F(CommandLine, HelpVersionAndUsageErrors)
{
    ProgramResult help = runKestrelBinary({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.outText().contains(QStringLiteral("generate DESIGN OUTDIR")));
    EXPECT_TRUE(help.outText().contains(QStringLiteral("inspect DESIGN")));
    EXPECT_TRUE(help.outText().contains(QStringLiteral("69 something the run needs is not available")));
    // Asking for help wins over the missing DESIGN and OUTDIR; the same command without --help is
    // the first usage error below.
    EXPECT_EQ(runKestrelBinary({QStringLiteral("generate"), QStringLiteral("--help")}).status, 0);

    ProgramResult version = runKestrelBinary({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.outText().startsWith(QStringLiteral("kestrel ")));

    // Too few words, too many, an unknown option, and an option that generate takes but inspect
    // does not. The test never creates a.psd: status 64, not the 2 of an unreadable design, shows
    // that the words are judged before the file is opened.
    const QStringList usageErrors[] = {
        {QStringLiteral("generate")},
        {QStringLiteral("generate"), QStringLiteral("a.psd")},
        {QStringLiteral("generate"), QStringLiteral("a.psd"), QStringLiteral("out"), QStringLiteral("more")},
        {QStringLiteral("generate"), QStringLiteral("--bogus"), QStringLiteral("a.psd"), QStringLiteral("out")},
        {QStringLiteral("inspect")},
        {QStringLiteral("inspect"), QStringLiteral("--quiet"), QStringLiteral("a.psd")},
        {QStringLiteral("--version"), QStringLiteral("--bogus")},
    };
    for (const QStringList& arguments : usageErrors) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramResult run = runKestrelBinary(arguments);
        EXPECT_EQ(run.status, 64);
        EXPECT_TRUE(run.outText().isEmpty());
        EXPECT_FALSE(run.errText().isEmpty());
    }
}

// A first word that is no command and no existing file is a mistyped command: a usage error
// that names the commands and the likely one, never an interactive run of a design "genrate".
TEST_F(CommandLine, MistypedCommandsAreUsageErrors)
{
    // A valid design, so that the command word is the only thing wrong in the cases that use it.
    const QString menu = design(menuFixture());
    struct Case {
        QStringList arguments;
        QString firstLine;
    };
    // A missing letter, swapped letters with a wrong capital, and a mere beginning of the word all
    // get a suggestion; a word close to no command gets none. The message repeats the word as
    // typed, as in 'Inpsect'. A path that does not exist gets a text of its own, which speaks of
    // the file first.
    const Case cases[] = {
        {{QStringLiteral("genrate"), menu, path("out")},
         QStringLiteral("kestrel: unknown command 'genrate'; did you mean 'generate'?")},
        {{QStringLiteral("Inpsect"), menu}, QStringLiteral("kestrel: unknown command 'Inpsect'; did you mean 'inspect'?")},
        {{QStringLiteral("gen"), menu, path("out")}, QStringLiteral("kestrel: unknown command 'gen'; did you mean 'generate'?")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("kestrel: unknown command 'frobnicate'")},
        {{path("no-such-menu.psd"), path("out")},
         QStringLiteral("kestrel: '%1': no such file, and no command of that name").arg(path("no-such-menu.psd"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramResult run = runKestrelBinary(c.arguments);
        EXPECT_EQ(run.status, 64);
        EXPECT_TRUE(run.outText().isEmpty());
        const QStringList lines = run.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Must be an ASSERT, as the three lines are indexed below. SkipEmptyParts drops the empty
        // piece that split() would give after the final newline.
        ASSERT_EQ(lines.size(), 3) << run.errText().toStdString();
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The commands are generate, inspect"))) << lines[1].toStdString();
        EXPECT_EQ(lines[2], QStringLiteral("Try 'kestrel --help'."));
    }
    // Three of the cases name this folder as their output, and none of them may have made it.
    EXPECT_FALSE(std::filesystem::exists(path("out").toStdString()));
}

// The interactive run without any display: one line that says so and names the command that
// needs none, exit status 69, and no signal.
TEST_F(CommandLine, InteractiveRunWithoutADisplaySaysSo)
{
    const QString menu = design(menuFixture());
    // Compared as a whole, with its newline, so an extra warning on standard error, from Qt for
    // instance, would fail the test.
    const QString expected = QStringLiteral(
        "kestrel: the settings dialog cannot be shown: there is no display (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set); 'kestrel generate DESIGN OUTDIR' writes the menu assets without a window\n");
    // Design and folder, design alone, and no words at all are all interactive runs and must end
    // alike.
    for (const QStringList& arguments : {QStringList{menu, path("out")}, QStringList{menu}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramResult run = runKestrelBinary(arguments);
        EXPECT_EQ(run.status, 69);
        EXPECT_EQ(run.errText(), expected);
        EXPECT_TRUE(run.outText().isEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(path("out").toStdString()));

    // A display that cannot be opened, and a window system that cannot be started.
    RunOptions unreachable;
    // With DISPLAY set, the run gets past the check for a missing variable and has to try the
    // connection. This relies on no X server answering at that display number.
    unreachable.environment["DISPLAY"] = ":9357";
    const ProgramResult noServer = runKestrelBinary({menu, path("out")}, unreachable);
    EXPECT_EQ(noServer.status, 69);
    EXPECT_EQ(noServer.errText().count(QLatin1Char('\n')), 1) << noServer.errText().toStdString();
    EXPECT_TRUE(noServer.errText().contains(QStringLiteral("the display ':9357' cannot be opened")));
    RunOptions platform;
    // There is still no display here, so the xcb platform cannot start. The message must name the
    // platform that was asked for and the variable that chose it.
    platform.environment["QT_QPA_PLATFORM"] = "xcb";
    const ProgramResult noPlatform = runKestrelBinary({menu}, platform);
    EXPECT_EQ(noPlatform.status, 69);
    EXPECT_TRUE(noPlatform.errText().contains(QStringLiteral("the window system 'xcb' (QT_QPA_PLATFORM) cannot be started")));

    // Too many words is still a usage error, told before any window system is needed.
    const ProgramResult tooMany = runKestrelBinary({menu, path("out"), path("more")});
    EXPECT_EQ(tooMany.status, 64);
}

TEST_F(CommandLine, GenerateWritesEveryFileAndNamesIt)
{
    const QString menu = design(menuFixture());
    const QString out = path("assets/page1");   // made when missing
    const ProgramResult run = runKestrelBinary({QStringLiteral("generate"), menu, out});
    EXPECT_EQ(run.status, 0) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().isEmpty()) << run.errText().toStdString();
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same 14 files are behind the "13 other files" in the message of
    // OutputsThatCannotBeWrittenExitWithOne, so a new output file changes both tests. The checks
    // below also fix the order of the listing: GroupList.txt first, KestrelFormat.txt second,
    // GP1.txt last.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), out + QStringLiteral("/GroupList.txt"));
    EXPECT_EQ(lines.at(1), out + QStringLiteral("/KestrelFormat.txt"));
    EXPECT_EQ(lines.last(), out + QStringLiteral("/GP1.txt"));
    for (const QString& line : lines) {
        EXPECT_TRUE(std::filesystem::exists(line.toStdString())) << line.toStdString();
    }

    // Writes into the folder that the first run filled, so files from an earlier run must not make
    // it fail. The option drops the listing and leaves the status alone.
    const ProgramResult quiet = runKestrelBinary({QStringLiteral("generate"), QStringLiteral("--quiet"), menu, out});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.outText().isEmpty());
}

TEST_F(CommandLine, RefusedDesignsSayWhyAndWriteNothing)
{
    struct Case {
        const char* what;
        int width, height, dropLayers;
        QString message;
    };
    // Each row breaks one rule only. The composite counts as an image: the fixture's 8 layers less
    // 1 leave 7, and with the composite that makes 8, one short of the 9 needed.
    const Case cases[] = {
        {"640 x 480", 640, 480, 0,
         QStringLiteral(": the picture is 640 × 480 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)\n")},
        {"8 images", 720, 480, 1,
         QStringLiteral(": the file holds 8 images (the composite and 7 layers); a menu design needs at least 9\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand and not through design(), because the layers have to be cut before the
        // file is written. They go from the end of the list, and 0 leaves it whole.
        kestrel::testing::PsdDocument doc = kestrel::testing::menuDocument(menuFixture(c.width, c.height));
        doc.layers.resize(doc.layers.size() - std::size_t(c.dropLayers));
        const QString menu = path("menu.psd");
        kestrel::testing::writePsdFile(doc, menu.toStdString());
        const QString out = path("refused-out");
        const ProgramResult run = runKestrelBinary({QStringLiteral("generate"), menu, out});
        EXPECT_EQ(run.status, 2);
        // The message starts with the path just as it was given, without the "kestrel: " that
        // opens the usage errors.
        EXPECT_EQ(run.errText(), menu + c.message);
        EXPECT_TRUE(run.outText().isEmpty());
        EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
    }

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it. A named stream would still hold the text in its buffer.
    std::ofstream(path("notes.psd").toStdString()) << "plain text, not a picture";
    const ProgramResult unreadable = runKestrelBinary({QStringLiteral("generate"), path("notes.psd"), path("x")});
    EXPECT_EQ(unreadable.status, 2);
    // Only the path in front is fixed; the reason that follows is left open.
    EXPECT_TRUE(unreadable.errText().startsWith(path("notes.psd") + QStringLiteral(": ")));
}

TEST_F(CommandLine, OutputsThatCannotBeWrittenExitWithOne)
{
    const QString menu = design(menuFixture());

    // The folder cannot be made below a regular file.
    std::ofstream(path("plain-file").toStdString()) << "x";
    // A regular file in the middle of the path stops even root, whom a folder without write
    // permission would not stop, so the test does not depend on the user who runs it.
    const ProgramResult noFolder = runKestrelBinary({QStringLiteral("generate"), menu, path("plain-file/out")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_TRUE(noFolder.errText().startsWith(path("plain-file/out") + QStringLiteral(": "))) << noFolder.errText().toStdString();

    // One output in the way: that one is reported, and the 13 others are held back with it, so
    // that the folder holds no half set.
    const QString out = path("out");
    // A folder with the name of an output file cannot be replaced by a file. GP1.txt is the last
    // name in the program's listing, so this also shows that the files named before it are not
    // left behind.
    std::filesystem::create_directories((out + QStringLiteral("/GP1.txt")).toStdString());
    const ProgramResult blocked = runKestrelBinary({QStringLiteral("generate"), menu, out});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.errText(), out + QStringLiteral("/GP1.txt: not written: Is a directory\n") + out +
                                     QStringLiteral(": left as it was: the 13 other files of the set are not put in "
                                                    "without the one above\n"));
    EXPECT_TRUE(blocked.outText().isEmpty()) << blocked.outText().toStdString();
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would be noticed. Only the folder that was in the way may remain.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("GP1.txt")});
}

TEST_F(CommandLine, InspectJson)
{
    MenuFixture fixture = menuFixture();
    // The plain fixture has 9 images, the composite and 8 layers. The chart becomes the tenth and
    // "Notes" the eleventh, which the table of roles below expects as "unused".
    fixture.colorChart = kestrel::testing::colorChartLayer(kestrel::testing::ChartValues{});
    fixture.extraLayers.push_back(kestrel::testing::areaLayer("Notes", 0xFF000000, {}));
    fixture.extraLayers.back().hidden = true;
    fixture.extraLayers.back().opacity = 128;
    const QString menu = design(fixture);
    const ProgramResult run = runKestrelBinary({QStringLiteral("inspect"), QStringLiteral("--json"), menu});
    EXPECT_EQ(run.status, 0) << run.errText().toStdString();
    const QJsonObject report = json(run);
    EXPECT_EQ(report.value(QStringLiteral("file")).toString(), menu);
    EXPECT_EQ(report.value(QStringLiteral("width")).toInt(), 720);
    EXPECT_EQ(report.value(QStringLiteral("height")).toInt(), 480);
    // isNull() is false for a key that is not there, so the report must contain "error" with the
    // JSON value null, even on success.
    EXPECT_TRUE(report.value(QStringLiteral("error")).isNull());

    const QJsonArray images = report.value(QStringLiteral("images")).toArray();
    ASSERT_EQ(images.size(), 11);
    const char* const roles[] = {"composite",      "background",      "subpicture",
                                 "button areas",   "button artwork",  "button masks",
                                 "thumbnail areas", "thumbnail masks", "text areas",
                                 "colour chart",   "unused"};
    // The reported index counts from 1 while the array counts from 0, so images.at(10) has index
    // 11. The composite must have the same keys as the layers.
    for (int i = 0; i < images.size(); ++i) {
        const QJsonObject image = images.at(i).toObject();
        EXPECT_EQ(image.value(QStringLiteral("index")).toInt(), i + 1);
        EXPECT_EQ(image.value(QStringLiteral("role")).toString(), QString::fromLatin1(roles[i]));
        for (const char* key : {"name", "top", "left", "bottom", "right", "visible", "opacity"}) {
            EXPECT_TRUE(image.contains(QString::fromLatin1(key))) << key;
        }
    }
    const QJsonObject notes = images.at(10).toObject();
    EXPECT_EQ(notes.value(QStringLiteral("name")).toString(), QStringLiteral("Notes"));
    EXPECT_EQ(notes.value(QStringLiteral("visible")).toBool(), false);
    // Opacity is reported on the 0 to 255 scale of the PSD layer, not as a percentage.
    EXPECT_EQ(notes.value(QStringLiteral("opacity")).toInt(), 128);
    // The right edge is one past the last column: a layer that fills a 720 pixel wide picture ends
    // at 720, not 719.
    EXPECT_EQ(images.at(2).toObject().value(QStringLiteral("right")).toInt(), 720);

    const QJsonObject d = report.value(QStringLiteral("design")).toObject();
    EXPECT_EQ(d.value(QStringLiteral("subpictureColorCount")).toInt(), 3);
    EXPECT_EQ(d.value(QStringLiteral("subpictureColors")).toArray().at(2).toArray(),
              (QJsonArray{255, 0, 0}));
    EXPECT_EQ(d.value(QStringLiteral("stateColors")).toArray().size(), 4);
    EXPECT_EQ(d.value(QStringLiteral("stateContrast")).toArray().size(), 3);
    // The same rectangle appears in InspectText as "left 80, top 150, right 300, bottom 190". It
    // is 220 pixels wide and 40 high.
    const QJsonObject buttons = d.value(QStringLiteral("buttonRegions")).toObject();
    EXPECT_EQ(buttons.value(QStringLiteral("rects")).toArray().at(0).toObject(),
              (QJsonObject{{QStringLiteral("top"), 150}, {QStringLiteral("left"), 80},
                           {QStringLiteral("bottom"), 190}, {QStringLiteral("right"), 300}}));
    EXPECT_EQ(buttons.value(QStringLiteral("labels")).toArray().at(34).toString(), QStringLiteral("N"));
    EXPECT_EQ(buttons.value(QStringLiteral("rects")).toArray().size(), 37);
    EXPECT_TRUE(d.value(QStringLiteral("thumbnailRegions")).isObject());
    EXPECT_TRUE(d.value(QStringLiteral("actionRegions")).isObject());
    // The per-button arrays have 37 entries, 0 to 36, whether or not a button is used. Entry 2 has
    // no links and is null instead of being left out, so a position in one array means the same
    // button in the others.
    const QJsonArray nav = d.value(QStringLiteral("navLinks")).toArray();
    ASSERT_EQ(nav.size(), 37);
    EXPECT_TRUE(nav.at(2).isNull());
    // Up and left lead from button 1 to button 0, down and right to button 34, the one labelled
    // "N" above.
    EXPECT_EQ(nav.at(1).toObject(),
              (QJsonObject{{QStringLiteral("up"), 0}, {QStringLiteral("left"), 0},
                           {QStringLiteral("down"), 34}, {QStringLiteral("right"), 34}}));
    EXPECT_EQ(d.value(QStringLiteral("autoAction")).toArray().at(35).toInt(), 35);
    EXPECT_EQ(d.value(QStringLiteral("autoAction")).toArray().at(0).toInt(), 99);
    for (const char* key : {"buttonFontSize", "buttonTextColor", "buttonTextAlign"}) {
        EXPECT_EQ(d.value(QString::fromLatin1(key)).toArray().size(), 37) << key;
    }
    EXPECT_EQ(d.value(QStringLiteral("mainFontSize")).toInt(), 14);
    EXPECT_EQ(d.value(QStringLiteral("mainTextColor")).toArray(), (QJsonArray{0, 0, 0}));
    EXPECT_EQ(d.value(QStringLiteral("mainTextAlign")).toInt(), 1);
}

TEST_F(CommandLine, InspectListsTheImagesOfARefusedDesign)
{
    kestrel::testing::PsdDocument doc = kestrel::testing::menuDocument(menuFixture(1024, 768));
    // Three layers and the composite make 4 images, so this design breaks both the size rule and
    // the rule of at least 9 images. The size is the one reported.
    doc.layers.resize(3);
    const QString menu = path("big.psd");
    kestrel::testing::writePsdFile(doc, menu.toStdString());
    const ProgramResult run = runKestrelBinary({QStringLiteral("inspect"), QStringLiteral("--json"), menu});
    // The status says that the design is refused, yet standard output still holds a complete
    // report: size and images are filled in, "design" is null and "error" gives the reason without
    // the path.
    EXPECT_EQ(run.status, 2);
    const QJsonObject report = json(run);
    EXPECT_EQ(report.value(QStringLiteral("width")).toInt(), 1024);
    EXPECT_EQ(report.value(QStringLiteral("images")).toArray().size(), 4);
    EXPECT_TRUE(report.value(QStringLiteral("design")).isNull());
    EXPECT_EQ(report.value(QStringLiteral("error")).toString(),
              QStringLiteral("the picture is 1024 × 768 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)"));

    // The text form splits the same answer: the image list goes to standard output, and the reason
    // goes to standard error with the path in front.
    const ProgramResult text = runKestrelBinary({QStringLiteral("inspect"), menu});
    EXPECT_EQ(text.status, 2);
    EXPECT_TRUE(text.outText().contains(QStringLiteral("subpicture")));
    EXPECT_EQ(text.errText(), menu + QStringLiteral(": the picture is 1024 × 768 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)\n"));

    std::ofstream(path("notes.psd").toStdString()) << "plain text";
    const ProgramResult unreadable = runKestrelBinary({QStringLiteral("inspect"), QStringLiteral("--json"), path("notes.psd")});
    EXPECT_EQ(unreadable.status, 2);
    const QJsonObject none = json(unreadable);
    // Nothing could be read, so the width must be present as null; a 0 would look like a measured
    // size.
    EXPECT_TRUE(none.value(QStringLiteral("width")).isNull());
    EXPECT_EQ(none.value(QStringLiteral("images")).toArray().size(), 0);
    EXPECT_FALSE(none.value(QStringLiteral("error")).toString().isEmpty());
}

TEST_F(CommandLine, InspectShowsTheStandardAndTheAspect)
{
    struct Case {
        const char* what;
        int height;
        double ratio;   // 0: no pixel aspect ratio stored
        const char* standard;
        const char* aspect;
        int frameHeight, numerator, denominator;
    };
    // The height alone decides the standard, and the stored pixel shape decides the aspect; with
    // none stored it is 4:3. For PAL 16:9, 720 × 1.4587 is about 1050, and over 576 lines that
    // gives about 1.82, nearer to 16:9 (1.78) than to 4:3 (1.33).
    const Case cases[] = {
        {"NTSC 4:3", 480, 0, "NTSC", "4:3", 480, 30000, 1001},
        {"NTSC 16:9", 480, 1.2121, "NTSC", "16:9", 480, 30000, 1001},
        {"PAL 4:3", 576, 1.0940, "PAL", "4:3", 576, 25, 1},
        {"PAL 16:9", 576, 1.4587, "PAL", "16:9", 576, 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrel::testing::PsdDocument doc = kestrel::testing::menuDocument(menuFixture(720, c.height));
        // The first row must have no such resource at all, which is not the same as one that
        // stores 0.
        if (c.ratio > 0) {
            doc.resources.push_back(kestrel::testing::pixelAspectRatioResource(c.ratio));
        }
        const QString menu = path("frame.psd");
        kestrel::testing::writePsdFile(doc, menu.toStdString());
        const ProgramResult text = runKestrelBinary({QStringLiteral("inspect"), menu});
        EXPECT_EQ(text.status, 0) << text.err;
        // Each arg() fills the lowest numbered place still open, so the calls must keep the order
        // standard, height, aspect. The last row looks for "standard: PAL, 720 × 576" with
        // "aspect: 16:9" on the very next line.
        EXPECT_TRUE(text.outText().contains(QStringLiteral("standard: %1, 720 × %2\naspect: %3\n")
                                          .arg(QString::fromLatin1(c.standard))
                                          .arg(c.frameHeight)
                                          .arg(QString::fromLatin1(c.aspect))))
            << text.out;
        const ProgramResult run = runKestrelBinary({QStringLiteral("inspect"), QStringLiteral("--json"), menu});
        EXPECT_EQ(run.status, 0) << run.err;
        const QJsonObject d = json(run).value(QStringLiteral("design")).toObject();
        EXPECT_EQ(d.value(QStringLiteral("standard")).toString(), QString::fromLatin1(c.standard));
        EXPECT_EQ(d.value(QStringLiteral("aspect")).toString(), QString::fromLatin1(c.aspect));
        const QJsonObject frame = d.value(QStringLiteral("frame")).toObject();
        EXPECT_EQ(frame.value(QStringLiteral("width")).toInt(), 720);
        EXPECT_EQ(frame.value(QStringLiteral("height")).toInt(), c.frameHeight);
        // The rate is given as a fraction because 30000/1001, about 29.97, has no exact decimal
        // form.
        EXPECT_EQ(frame.value(QStringLiteral("frameRate")).toObject(),
                  (QJsonObject{{QStringLiteral("numerator"), c.numerator},
                               {QStringLiteral("denominator"), c.denominator}}));
    }
}

TEST_F(CommandLine, InspectText)
{
    const QString menu = design(menuFixture());
    const ProgramResult run = runKestrelBinary({QStringLiteral("inspect"), menu});
    EXPECT_EQ(run.status, 0) << run.errText().toStdString();
    // Samples from the canvas size, the roles, the layer names, the rectangles and the navigation;
    // their order and the text between them are not checked. The strings need fromUtf8, since "×"
    // takes two bytes in UTF-8 and fromLatin1 would turn it into two characters.
    for (const char* part : {"canvas: 720 × 480 pixels", "button areas", "\"Text areas\"",
                             "left 80, top 150, right 300, bottom 190", "navigation"}) {
        EXPECT_TRUE(run.outText().contains(QString::fromUtf8(part))) << part << "\n" << run.outText().toStdString();
    }
}

}  // namespace
