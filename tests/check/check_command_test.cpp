// `kestrel check` and the findings of `kestrel inspect --json`, through the real program.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/check/check_fixture.h"
#include "check/finding.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using kestrel::testing::ColorArea;
using kestrel::testing::MenuFixture;
using kestrel::testing::cleanMenu;
using kestrel::testing::paint;

using kestrel::testing::ProgramResult;

// Writes small menu designs, runs the real program on them and compares exit status, text and JSON
// with what the painted mistakes must give. The tests start from cleanMenu() or another ready
// fixture, change a layer or two, save the result through CheckCommand::design() and hand the path
// to runKestrel(); parse() turns JSON output into an object. Two tests use ready files instead:
// the repository's example, held against the README, and a damaged file written byte by byte.
// Rectangles are painted as top, left, bottom, right with the last two exclusive, while the
// program reports inclusive edges.
ProgramResult runKestrel(const QStringList& arguments)
{
    return kestrel::testing::runProgram(kestrel::testing::builtProgram(), arguments);
}

// Bad JSON is recorded as a failure but does not stop the test, and the caller gets an empty
// object. A key that is absent gives an undefined value, for which isNull() is false, so the
// isNull() checks in these tests demand a key that is present and holds null.
QJsonObject parse(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return doc.object();
}

class CheckCommand : public ::testing::Test {
protected:
    // Returns the full path, which the program repeats at the start of its output; the tests
    // compare against that same string. Designs needed side by side in one test must have
    // different names.
    QString design(const MenuFixture& fixture, const char* name)
    {
        const QString path = kestrel::testing::qtPath(scratch_ / name);
        kestrel::testing::writeMenuFixture(fixture, path.toStdString());
        return path;
    }
    // GoogleTest builds a new fixture object for each test, so files of the same name in different
    // tests never meet.
    kestrel::testing::ScratchFolder scratch_;
};

// Full alpha in the top byte; red, green and blue follow. kOpaque | 0xDB0012 is therefore an
// opaque 219,0,18, and a plain 0 has alpha 0.
constexpr std::uint32_t kOpaque = 0xFF000000;

TEST_F(CheckCommand, ExitStatusFollowsTheWorstFinding)
{
    MenuFixture noted = cleanMenu();
    noted.buttonAreas.hidden = true;
    MenuFixture warned = cleanMenu();
    // One row of grey, y 151 and x 81 to 297, in the button masks: enough for a warning, not for
    // an error.
    paint(warned.buttonMasks, {151, 81, 152, 298, kOpaque | 0x808080});
    MenuFixture wrong = cleanMenu();
    // Red is 0xDB where button 3's key colour has 0xDA. One level off is enough for the area to
    // count as missing, which is an error.
    paint(wrong.buttonAreas, {320, 80, 362, 301, kOpaque | 0xDB0012});
    MenuFixture small = cleanMenu();
    small.width = 640;

    struct Case {
        const char* what;
        QString path;
        int status;
        const char* firstLine;
    };
    // Notes leave the status at 0; only warnings (3) and errors (4) raise it. The first line
    // carries the counts, singular where the count is one.
    const Case cases[] = {
        {"clean", design(cleanMenu(), "clean.psd"), 0, ": no findings"},
        {"notes only", design(noted, "noted.psd"), 0, ": 0 errors, 0 warnings, 1 note"},
        {"warnings only", design(warned, "warned.psd"), 3, ": 0 errors, 1 warning, 0 notes"},
        {"an error", design(wrong, "wrong.psd"), 4, ": 1 error, 0 warnings, 0 notes"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = runKestrel({QStringLiteral("check"), c.path});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.outText().toStdString() << run.errText().toStdString();
        EXPECT_TRUE(run.outText().startsWith(c.path + QString::fromLatin1(c.firstLine)))
            << c.what << ": " << run.outText().toStdString();
        EXPECT_TRUE(run.errText().isEmpty()) << c.what << ": " << run.errText().toStdString();
    }

    // A design of the wrong size is refused with status 2, apart from the statuses for findings.
    // As text, stdout stays empty and the reason goes to stderr; with --json an object is still
    // printed, its findings null rather than an empty list, which would read as a clean design.
    const QString refusedPath = design(small, "small.psd");
    const ProgramResult refused = runKestrel({QStringLiteral("check"), refusedPath});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.outText().isEmpty()) << refused.outText().toStdString();
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("must be 720 × 480"))) << refused.errText().toStdString();
    const ProgramResult refusedJson = runKestrel({QStringLiteral("check"), QStringLiteral("--json"), refusedPath});
    EXPECT_EQ(refusedJson.status, 2);
    EXPECT_TRUE(parse(refusedJson.outText()).value(QStringLiteral("findings")).isNull());

    // No file, two files, an unknown option. The path used here would give 2 by itself, so 64 also
    // shows that the command line is judged before the design.
    EXPECT_EQ(runKestrel({QStringLiteral("check")}).status, 64);
    EXPECT_EQ(runKestrel({QStringLiteral("check"), refusedPath, refusedPath}).status, 64);
    EXPECT_EQ(runKestrel({QStringLiteral("check"), QStringLiteral("--bogus"), refusedPath}).status, 64);
    const ProgramResult help = runKestrel({QStringLiteral("check"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.outText().contains(QStringLiteral("3 warnings only, 4 errors"))) << help.outText().toStdString();
}

// The mistakes are painted in the order image 4, 6, 3, and the headings must come out as 3, 4, 6:
// the grouping follows the image number.
TEST_F(CheckCommand, TextIsGroupedByImageWithButtonNames)
{
    MenuFixture f = cleanMenu();
    paint(f.buttonAreas, {320, 80, 362, 301, kOpaque | 0xDB0012});   // button 3, image 4
    paint(f.buttonMasks, {150, 80, 192, 301, kOpaque});              // button 1, image 6
    paint(f.subpicture, {0, 0, 5, 5, 0});                            // image 3
    const ProgramResult run = runKestrel({QStringLiteral("check"), design(f, "menu.psd")});
    EXPECT_EQ(run.status, 4);
    const QStringList lines = run.outText().split(QLatin1Char('\n'));
    const QStringList expectedHeadings = {
        QStringLiteral("image 3, subpicture (layer \"Subpicture\"):"),
        QStringLiteral("image 4, button areas (layer \"Button areas\"):"),
        QStringLiteral("image 6, button masks (layer \"Button masks\"):"),
    };
    // Only headings start with "image " at the first column, as findings are indented. Comparing
    // the whole list catches a wrong order, a repeated heading and a heading for an image without
    // findings.
    QStringList headings;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("image "))) {
            headings << line;
        }
    }
    EXPECT_EQ(headings, expectedHeadings) << run.outText().toStdString();
    // The painted rectangle covers rows 320 to 361 and columns 80 to 300, so 42 × 221 = 9,282
    // pixels, printed with a thousands separator.
    EXPECT_TRUE(run.outText().contains(QStringLiteral(
        "  error:   Button 3's area is missing: 9,282 pixels of 219,0,18 are one level away from its "
        "key colour DA0012")))
        << run.outText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("[x 80-300, y 320-361]"))) << run.outText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("Button 1's mask"))) << run.outText().toStdString();
}

TEST_F(CheckCommand, JsonShapeAndInspectCarryTheSameFindings)
{
    MenuFixture f = cleanMenu();
    paint(f.buttonAreas, {380, 500, 420, 601, kOpaque | 0x01C400});   // N, a near miss
    // Gives a second finding, of another severity and on an earlier image, so that the order in
    // the list can be checked.
    f.background.opacity = 128;
    const QString path = design(f, "menu.psd");

    // The warning comes first in the list, but the error after it decides the status.
    const ProgramResult checked = runKestrel({QStringLiteral("check"), QStringLiteral("--json"), path});
    EXPECT_EQ(checked.status, 4);
    const QJsonObject out = parse(checked.outText());
    EXPECT_EQ(out.value(QStringLiteral("file")).toString(), path);
    EXPECT_TRUE(out.value(QStringLiteral("error")).isNull());
    const QJsonArray findings = out.value(QStringLiteral("findings")).toArray();
    // Must stop the test here, as the lines below index both entries.
    ASSERT_EQ(findings.size(), 2);

    const QJsonObject layer = findings.at(0).toObject();
    EXPECT_EQ(layer.value(QStringLiteral("kind")).toString(), QStringLiteral("layer-opacity"));
    EXPECT_EQ(layer.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    EXPECT_EQ(layer.value(QStringLiteral("image")).toInt(), 2);
    EXPECT_EQ(layer.value(QStringLiteral("role")).toString(), QStringLiteral("background"));
    // This finding concerns the layer as a whole, so button and rect are null; the keys are there
    // all the same.
    EXPECT_TRUE(layer.value(QStringLiteral("button")).isNull());
    EXPECT_TRUE(layer.value(QStringLiteral("rect")).isNull());

    const QJsonObject miss = findings.at(1).toObject();
    EXPECT_EQ(miss.value(QStringLiteral("kind")).toString(), QStringLiteral("key-colour-near-miss"));
    EXPECT_EQ(miss.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    EXPECT_EQ(miss.value(QStringLiteral("image")).toInt(), 4);
    EXPECT_EQ(miss.value(QStringLiteral("role")).toString(), QStringLiteral("button areas"));
    EXPECT_EQ(miss.value(QStringLiteral("button")).toString(), QStringLiteral("N"));
    // Painted as {380, 500, 420, 601}: the exclusive bottom 420 and right 601 come out as 419 and
    // 600. The whole object is compared, so an added or renamed member fails too.
    EXPECT_EQ(miss.value(QStringLiteral("rect")).toObject(),
              (QJsonObject{{QStringLiteral("left"), 500}, {QStringLiteral("top"), 380},
                           {QStringLiteral("right"), 600}, {QStringLiteral("bottom"), 419},
                           {QStringLiteral("inclusive"), true}}));
    EXPECT_TRUE(miss.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("N's area is missing")));

    // inspect reports the error but still ends with 0; the exit status tells of findings in check
    // alone. The arrays must be equal in content and order.
    const ProgramResult inspected = runKestrel({QStringLiteral("inspect"), QStringLiteral("--json"), path});
    EXPECT_EQ(inspected.status, 0);
    EXPECT_EQ(parse(inspected.outText()).value(QStringLiteral("findings")).toArray(), findings);
}

// No button a player can choose: an error of check (exit status 4), the one kestrel dvd refuses
// the page for later.
TEST_F(CheckCommand, ADesignWithoutButtonsIsAnErrorAsTheDiscSays)
{
    MenuFixture none = cleanMenu();
    // The layer is still there, with no area in it, so the finding is about missing areas and not
    // about a missing layer.
    none.buttonAreas = kestrel::testing::keyColorLayer("Button areas", {});
    MenuFixture onlyMain = cleanMenu();
    onlyMain.buttonAreas = kestrel::testing::keyColorLayer("Button areas", {{kestrel::kButtonMain, 60, 200, 100, 521}});
    const struct {
        const char* what;
        MenuFixture fixture;
        const char* sentence;   // how the finding starts
    } cases[] = {
        {"no button area", none, "There is no button area"},
        {"M alone", onlyMain, "The only button area is M's"},
    };
    for (const auto& [what, fixture, sentence] : cases) {
        SCOPED_TRACE(what);
        const QString path = design(fixture, "menu.psd");
        const ProgramResult text = runKestrel({QStringLiteral("check"), path});
        EXPECT_EQ(text.status, 4) << text.outText().toStdString();
        // The leading line break and the indent pin the sentence to the start of a finding's line;
        // the same words further inside a message would not do.
        EXPECT_TRUE(text.outText().contains(QStringLiteral("\n  error:   ") + QString::fromLatin1(sentence)))
            << text.outText().toStdString();

        const ProgramResult json = runKestrel({QStringLiteral("check"), QStringLiteral("--json"), path});
        EXPECT_EQ(json.status, 4);
        // Findings of other kinds may stand beside this one and are passed over, but this kind
        // must appear exactly once.
        int found = 0;
        for (const QJsonValue& value : parse(json.outText()).value(QStringLiteral("findings")).toArray()) {
            const QJsonObject finding = value.toObject();
            if (finding.value(QStringLiteral("kind")).toString() != QStringLiteral("no-button-area")) {
                continue;
            }
            ++found;
            EXPECT_EQ(finding.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
            EXPECT_EQ(finding.value(QStringLiteral("image")).toInt(), 4);
            EXPECT_EQ(finding.value(QStringLiteral("role")).toString(), QStringLiteral("button areas"));
            EXPECT_TRUE(finding.value(QStringLiteral("button")).isNull());
            EXPECT_TRUE(finding.value(QStringLiteral("rect")).isNull());
        }
        EXPECT_EQ(found, 1) << json.outText().toStdString();

        // The same design given to dvd is refused with status 2, where check reports a finding and
        // ends with 4.
        const ProgramResult disc = runKestrel({QStringLiteral("dvd"), path, kestrel::testing::qtPath(scratch_ / "disc"),
                                               QStringLiteral("--kit-only"), QStringLiteral("--placeholder-titles")});
        EXPECT_EQ(disc.status, 2);
        EXPECT_TRUE(disc.errText().contains(QStringLiteral("page 1 has no button"))) << disc.errText().toStdString();
    }
}

// The README's excerpt of what check says about the example with mistakes is what check prints,
// its count line included, and its table lists every kind of finding.
TEST_F(CheckCommand, TheReadmeShowsWhatCheckPrints)
{
    const QString source = qEnvironmentVariable("KESTREL_SOURCE_DIR");
    // The path comes from the environment, so whoever starts the test must set the variable.
    ASSERT_FALSE(source.isEmpty());
    const std::string readme = kestrel::testing::readWholeFile((source + QStringLiteral("/README.md")).toStdString());
    const std::string start = "An excerpt of what `kestrel check` says";
    const std::size_t at = readme.find(start);
    ASSERT_NE(at, std::string::npos) << "the README no longer shows an excerpt";
    // Searched from the excerpt's start, so an earlier mention of the same sentence cannot end it
    // too soon.
    const std::size_t end = readme.find("`examples/sample-menu.psd` has no findings.", at);
    ASSERT_NE(end, std::string::npos);

    // Run from the source folder with a relative path, because check prints the path as it was
    // given and the README shows it in that form.
    kestrel::testing::RunOptions inSource;
    inSource.workingFolder = source.toStdString();
    const ProgramResult run = kestrel::testing::runProgram(
        kestrel::testing::builtProgram(), QStringList{QStringLiteral("check"), QStringLiteral("examples/menu-with-mistakes.psd")},
        inSource);
    EXPECT_EQ(run.status, 4);
    const QStringList printed = run.outText().split(QLatin1Char('\n'));
    int shown = 0;
    for (const QString& line : QString::fromStdString(readme.substr(at, end - at)).split(QLatin1Char('\n'))) {
        // The README indents the excerpt by four spaces. Removing just those four keeps the indent
        // that check itself prints, so whole lines can be compared; lines may be left out of the
        // excerpt, and their order is not checked.
        if (line.startsWith(QStringLiteral("    ")) && line.trimmed().size() > 0) {
            ++shown;
            EXPECT_TRUE(printed.contains(line.mid(4))) << "the README shows what check does not print: " << line.toStdString();
        }
    }
    // Without this, an excerpt that had lost its indent would pass with no line compared.
    EXPECT_GT(shown, 5);
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("examples/menu-with-mistakes.psd: "))) << run.out;

    // Relies on the kinds being numbered from 0 without gaps. For the id `layer-opacity` the table
    // must hold "| `layer-opacity` |", spaces included.
    for (int k = 0; k < kestrel::kFindingKindCount; ++k) {
        const std::string row = std::string("| `") + kestrel::kindId(kestrel::FindingKind(k)) + "` |";
        EXPECT_NE(readme.find(row), std::string::npos) << "the README's table has no row for " << row;
    }
}

// Image 6 is read by the check alone: where it cannot be read, check refuses the design with
// the reader's reason, and inspect still shows the analysis, without findings.
TEST_F(CheckCommand, AnImageOnlyTheCheckReadsIsDamaged)
{
    // Written as raw bytes instead of through design(), since the fixture writer is there for
    // readable files; the 6 picks the image whose data is damaged.
    const QString path = kestrel::testing::qtPath(scratch_ / "damaged.psd");
    kestrel::testing::writeBytes(path.toStdString(), kestrel::testing::rleRowOverrun(6));

    const ProgramResult checked = runKestrel({QStringLiteral("check"), path});
    EXPECT_EQ(checked.status, 2) << checked.outText().toStdString();
    EXPECT_TRUE(checked.errText().startsWith(path + QStringLiteral(": image 6 could not be read: ")))
        << checked.errText().toStdString();

    const ProgramResult inspected = runKestrel({QStringLiteral("inspect"), QStringLiteral("--json"), path});
    EXPECT_EQ(inspected.status, 0) << inspected.errText().toStdString();
    const QJsonObject out = parse(inspected.outText());
    EXPECT_TRUE(out.value(QStringLiteral("design")).isObject());
    EXPECT_TRUE(out.value(QStringLiteral("error")).isNull());
    // Null, not an empty list: the check could not be completed, which must not look like a design
    // without findings. The error stays null because the analysis itself succeeded.
    EXPECT_TRUE(out.value(QStringLiteral("findings")).isNull());
}

}  // namespace
