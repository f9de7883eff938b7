// kestrel dvd through the real program and the real tools, and the discs it makes through
// kestrel-dvdcheck (libdvdread and libdvdnav): what a player finds and where key presses lead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generate/menu_description_reader.h"
#include "tests/dvd/disc_test_support.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;
using testing::MenuFixture;
using testing::menuFixture;

using DvdCommand = DvdTest;

// --- disc projects ---------------------------------------------------------------------------

// A command line saved as a project (--save) and that project built again make the same kit,
// byte for byte; the command line's options lie over the project's; a refused project names
// its file and line. (The project's paths after its folder moved: tests/project.)
TEST_F(DvdCommand, ACommandLineAndItsSavedProjectMakeTheSameKit)
{
    fs::create_directories(path("first/films"));
    writeMenuFixture(menuFixture(), path("first/menu.psd"));
    std::ofstream(path("first/films/a@home.mp4")) << "not probed with --kit-only";
    const QString first = q(path("first"));
    // The design is given twice, which makes two pages, so `2:1` means page 2, button 1. The
    // buttons without a film are covered by --placeholder-titles, and the accented text checks
    // that a character outside ASCII survives being saved and read back.
    const ProgramRun saved = kestrel({QStringLiteral("dvd"), first + QStringLiteral("/menu.psd"),
                                      first + QStringLiteral("/menu.psd"), first + QStringLiteral("/out"),
                                      QStringLiteral("--title"), QStringLiteral("2:1=") + first + QStringLiteral("/films/a@home.mp4@0:03"),
                                      QStringLiteral("--placeholder-titles"), QStringLiteral("--text"),
                                      QStringLiteral("1:main=Caf\u00e9"), QStringLiteral("--aspect"), QStringLiteral("16:9"),
                                      QStringLiteral("--kit-only"), QStringLiteral("--save"),
                                      first + QStringLiteral("/disc.kdisc")});
    ASSERT_EQ(saved.status, 0) << describe(saved);
    const std::string text = readText(path("first/disc.kdisc"));
    EXPECT_NE(text.find("\"2:1=films/a@home.mp4@0:03\""), std::string::npos) << text;
    // --kit-only says how to run, not what the disc is, so it must not be in the project. That is
    // why the run from the project below has to give it again.
    EXPECT_EQ(text.find("kit-only"), std::string::npos) << text;

    // The project is run without an OUTDIR, so it writes to `first/out` again, the folder saved
    // from the command line. The first result has to be moved away before that, or there would be
    // nothing left to compare the second one with.
    fs::rename(path("first/out"), path("by-command"));
    const ProgramRun again = kestrel({QStringLiteral("dvd"), q(path("first/disc.kdisc")), QStringLiteral("--kit-only"),
                                      QStringLiteral("--quiet")});
    ASSERT_EQ(again.status, 0) << describe(again);
    std::map<std::string, std::string> command;
    std::map<std::string, std::string> project;
    // One loop fills both maps, through a pointer to each. The keys are paths relative to each
    // root, so `by-command/kit/build.sh` and `first/out/kit/build.sh` both become `kit/build.sh`
    // and can be compared. The `.kestrel-files` record is left out of the comparison.
    for (const auto& [files, root] : {std::pair{&command, path("by-command")}, std::pair{&project, path("first/out")}}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().filename() != ".kestrel-files") {
                (*files)[fs::relative(entry.path(), root).string()] = readText(entry.path());
            }
        }
    }
    // The lower bound keeps two empty folders from passing as equal. With the sizes equal, finding
    // every name of the first map in the second is enough to show that the two sets of names are
    // the same, so no second loop is needed.
    EXPECT_GT(command.size(), 20u);
    EXPECT_EQ(command.size(), project.size());
    for (const auto& [name, bytes] : command) {
        // `count` comes first because `at` throws for a name that is missing. Comparing inside
        // EXPECT_TRUE keeps the contents of whole pictures out of the failure message, which names
        // the file instead.
        EXPECT_TRUE(project.count(name) != 0 && project.at(name) == bytes) << name << " differs";
    }

    // Over the project: another aspect, and a usage error of a value given on the command line.
    const ProgramRun over = kestrel({QStringLiteral("dvd"), q(path("first/disc.kdisc")), q(path("over")),
                                     QStringLiteral("--aspect"), QStringLiteral("4:3"), QStringLiteral("--kit-only"),
                                     QStringLiteral("--quiet")});
    ASSERT_EQ(over.status, 0) << describe(over);
    // The project was saved with 16:9 and this run gave 4:3, so a single 16:9 left anywhere in the
    // file would mean that the option reached only part of the disc.
    EXPECT_EQ(readText(path("over/kit/dvdauthor.xml")).find("16:9"), std::string::npos);
    std::ofstream(path("first/bad.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\n\nplan = true\n";
    const ProgramRun bad = kestrel({QStringLiteral("dvd"), q(path("first/bad.kdisc"))});
    EXPECT_EQ(bad.status, 2) << describe(bad);
    EXPECT_NE(bad.err.find(path("first/bad.kdisc").string() + ":4: 'plan' is a way of running"), std::string::npos) << bad.err;
}

// --- refusals before anything is written ----------------------------------------------------

TEST_F(DvdCommand, UsageErrorsNameTheOptionAndWriteNothing)
{
    // The fixture's page has two title buttons and a main text area but no text area for button 2.
    // Several cases below depend on that: `1:5` names a button that does not exist, and
    // `1:2=Hello` a text area that does not.
    const QString menu = design(menuFixture());
    const QString out = q(path("out"));
    const QString ph = QStringLiteral("--placeholder-titles");
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    // This has to stop the test, not merely record a failure: building a path from a null pointer
    // on the next line would be undefined behaviour.
    ASSERT_NE(source, nullptr);
    const QString palWide = q(fs::path(source) / "examples/sample-menu-pal-wide.psd");
    // A folder of PAL assets without its format record (as Kestrel wrote them before it) is a 4:3 page.
    ASSERT_EQ(kestrel({QStringLiteral("generate"), palWide, q(path("pal-assets"))}).status, 0);
    // `fs::remove` returns false when there was nothing to remove, so this also checks that
    // `generate` wrote the record in the first place.
    ASSERT_TRUE(fs::remove(path("pal-assets/KestrelFormat.txt")));
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each command has one thing wrong with it. --placeholder-titles is given where a missing
    // title would otherwise be an error too, and left out in the case that is about missing
    // titles. In the case of mixed standards --aspect=16:9 settles the aspect, so that NTSC
    // against PAL is the one difference left. The image path `menu.psd/disc.iso` has a regular
    // file where its folder would have to be.
    const Case cases[] = {
        {{QStringLiteral("dvd")}, "missing arguments"},
        {{QStringLiteral("dvd"), menu}, "missing arguments"},
        {{QStringLiteral("dvd"), menu, out, QStringLiteral("--title"), QStringLiteral("movie.mpg")},
         "--title: 'movie.mpg' is not of the form PAGE:BUTTON=FILE"},
        {{QStringLiteral("dvd"), menu, menu, out, ph, QStringLiteral("--title=3:1=a.mpg")},
         "--title 3:1=a.mpg: there are 2 pages"},
        {{QStringLiteral("dvd"), menu, out, ph, QStringLiteral("--title=1:5=a.mpg")},
         "--title 1:5=a.mpg: page 1 has no button 5"},
        {{QStringLiteral("dvd"), menu, out, ph, QStringLiteral("--text=1:2=Hello")},
         "--text 1:2=Hello: page 1 has no text area for button 2"},
        {{QStringLiteral("dvd"), menu, out, ph, QStringLiteral("--text=1:main=\u2192")},
         "which Kestrel's text drawing cannot draw"},
        {{QStringLiteral("dvd"), menu, out}, "page 1 button 1 has no title: give --title 1:1=FILE, or --placeholder-titles"},
        {{QStringLiteral("dvd"), menu, out, ph, QStringLiteral("--iso"), q(path("menu.psd/disc.iso"))},
         "is a file, so the image's folder cannot be made there"},
        {{QStringLiteral("dvd"), menu, out, ph, QStringLiteral("--aspect"), QStringLiteral("5:4")},
         "--aspect 5:4: the aspect is 4:3 or 16:9"},
        {{QStringLiteral("dvd"), menu, palWide, menu, out, ph, QStringLiteral("--aspect=16:9")},
         "the pages of a disc share one standard: pages 1 and 3 NTSC (720 x 480), page 2 PAL (720 x 576)"},
        {{QStringLiteral("dvd"), palWide, palWide, q(path("pal-assets")), out, ph},
         "the menus of a disc share one aspect: page 3 4:3, pages 1 and 2 16:9; choose one with --aspect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = kestrel(c.arguments);
        // 64 is the conventional exit status for a usage error. It sets these cases apart from the
        // next test, where the command line is well formed but an input is refused with status 2.
        EXPECT_EQ(run.status, 64);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // All cases share this one OUTDIR, which no successful run has made. A case that creates
        // it therefore fails here, and so do the cases after it; the first failure is the one to
        // look at.
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// These inputs pass the reading of the command line and are refused when their contents are looked
// at. Each case names one input and the start or a telling part of its message, and each must
// leave OUTDIR unmade.
TEST_F(DvdCommand, RefusedInputsSayWhyAndWriteNothing)
{
    const QString out = q(path("out"));
    MenuFixture overlapping = menuFixture();
    // The numbers are top, left, bottom, right, with bottom and right just past the area. So {0,
    // 150, 80, 191, 301} is columns 80 to 300 and rows 150 to 190, as the message counts them.
    // Button 2 covers columns 250 to 400 and rows 170 to 290; the two share columns 250 to 300 and
    // rows 170 to 190.
    overlapping.buttonAreas = testing::keyColorLayer(
        "Button areas", {{0, 150, 80, 191, 301}, {1, 170, 250, 291, 401}, {kButtonNext, 420, 600, 461, 701}});
    // A main text area is not something a player can select, so a page with nothing else has no
    // button and cannot be a menu.
    MenuFixture onlyMain = menuFixture();
    onlyMain.buttonAreas = testing::keyColorLayer("Button areas", {{kButtonMain, 40, 200, 91, 521}});
    const QString small = design(menuFixture(640, 480), "small.psd");

    // This folder exists and stays empty, which separates a folder without a description from the
    // path that does not exist at all.
    fs::create_directories(path("no-description"));
    fs::create_directories(path("edited"));
    // The fault is on the third line, and the message has to say so. The unnamed stream is
    // destroyed at the end of the statement, so the text is on disk before a program reads it.
    std::ofstream(path("edited/GP1.txt")) << "bkbmp DSC_BG.bmp\nspbmp DSC_SP.bmp\nfontsize big\n";
    std::ofstream(path("notes.txt")) << "not a video";
    // A hand edit that makes a thumbnail far larger than the frame.
    ASSERT_EQ(kestrel({QStringLiteral("generate"), QStringLiteral("--quiet"), design(menuFixture()), q(path("huge"))}).status, 0);
    std::string huge = readText(path("huge/GP1.txt"));
    const std::string thumbnail = "thumbnail 2 340 460 230 310 btn2thumMASK.bmp";
    // `find` is checked before its result is used: `replace` at npos would throw, and the test
    // would end without showing the text that had changed.
    ASSERT_NE(huge.find(thumbnail), std::string::npos) << huge;
    // The four numbers after the slot are left, right, top, bottom. The edit turns the rectangle
    // from 340 to 460 by 230 to 310 into 0 to 3000 by 0 to 2000, which is the 3000 x 2000 in the
    // expected message. The mask's file name stays, since the message names that file.
    huge.replace(huge.find(thumbnail), thumbnail.size(), "thumbnail 2 0 3000 0 2000 btn2thumMASK.bmp");
    std::ofstream(path("huge/GP1.txt"), std::ios::binary) << huge;

    struct Case {
        QStringList arguments;
        std::string message;
    };
    // In each entry the first argument is the page and the rest are options, an order the loop
    // below relies on. The last two differ in when they fail: `absent.mpg` is not there at all,
    // while `notes.txt` exists and is refused once ffprobe has looked at it.
    const Case cases[] = {
        {{q(path("absent.psd"))}, path("absent.psd").string() + ": no such file or folder"},
        {{small}, small.toStdString() + ": the picture is 640 × 480 pixels"},
        {{q(path("no-description"))}, "the folder has no GP1.txt"},
        {{q(path("edited"))}, path("edited/GP1.txt").string() + ": line 3: 'big' is not a whole number (a text size)"},
        {{design(overlapping, "overlap.psd")}, "page 1: the highlights of button 1 (columns 80 to 300, rows 150 to 190) and "
                                               "button 2 (columns 250 to 400, rows 170 to 290) overlap"},
        {{design(onlyMain, "main.psd")}, "page 1 has no button"},
        {{q(path("huge"))}, path("huge").string() + "/btn2thumMASK.bmp: GP1.txt's rectangle makes it 3000 x 2000 pixels"},
        {{design(menuFixture()), QStringLiteral("--title=1:1=") + q(path("absent.mpg"))}, "--title 1:1=" + path("absent.mpg").string() + ": no such file"},
        {{design(menuFixture()), QStringLiteral("--title=1:1=") + q(path("notes.txt"))}, "ffprobe cannot read it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The page goes before OUTDIR and the case's own options after it, for example `dvd
        // menu.psd OUT --placeholder-titles --title=1:1=FILE`. With OUTDIR in another place it
        // would be taken for a page.
        QStringList arguments = {QStringLiteral("dvd")};
        arguments << c.arguments.first() << out << QStringLiteral("--placeholder-titles") << c.arguments.mid(1);
        const ProgramRun run = kestrel(arguments);
        // Status 2 holds for the two --title cases as well: the option itself is well formed, and
        // it is the file it names that is refused.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// The same menu is built twice with a PATH that holds no program. The full build has to stop
// before it writes anything and say what to install; the kit alone has to succeed, which shows
// that it starts no tool by name.
TEST_F(DvdCommand, MissingToolsExit69WithTheirPackagesAndTheKitNeedsNone)
{
    fs::create_directories(path("empty-path"));
    const QString emptyPath = q(path("empty-path"));
    const QString menu = design(menuFixture());
    const QString out = q(path("out"));

    // --iso is given so that genisoimage is among the tools needed. All missing tools have to be
    // reported in one run, together with a single install command that lists their packages, so a
    // user need not find them out one at a time.
    const ProgramRun missing = kestrel({QStringLiteral("dvd"), menu, out, QStringLiteral("--placeholder-titles"),
                                 QStringLiteral("--iso"), q(path("disc.iso"))},
                                emptyPath);
    // 69 is the conventional status for a service or program that is unavailable. It differs from
    // 64 and 2 because neither the command line nor an input is at fault.
    EXPECT_EQ(missing.status, 69);
    for (const char* line : {"ffmpeg is not installed; it comes with the Debian package ffmpeg",
                             "spumux is not installed; it comes with the Debian package dvdauthor",
                             "genisoimage is not installed; it comes with the Debian package genisoimage",
                             "install it with: apt-get install dvdauthor ffmpeg genisoimage"}) {
        EXPECT_NE(missing.err.find(line), std::string::npos) << missing.err;
    }
    EXPECT_FALSE(fs::exists(path("out")));

    // The kit is Kestrel's own work: no tool runs.
    const ProgramRun kit = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), menu, out,
                             QStringLiteral("--placeholder-titles"), QStringLiteral("--quiet")},
                            emptyPath);
    EXPECT_EQ(kit.status, 0) << kit.err;
    // --quiet empties standard output, but the warning checked next still has to arrive on the
    // error output.
    EXPECT_TRUE(kit.out.empty());
    // The fixture's highlights end on even rows: each is widened by one row, and one page
    // means N leads back to it.
    EXPECT_NE(kit.err.find("warning: the disc has one page: N and P lead back to it"), std::string::npos) << kit.err;
    // A sample from each folder that the kit run fills: the kit itself, the previews in `screens`,
    // and the page's assets in `page1`. The film for button 1 is still a picture here,
    // `placeholder-p1-b1.png`, since turning it into video would take ffmpeg.
    for (const char* name : {"kit/page1-menu.png", "kit/page1-normal.png", "kit/page1-select.png", "kit/page1-active.png",
                             "kit/page1-spumux.xml", "kit/dvdauthor.xml", "kit/build.sh", "kit/placeholder-p1-b1.png",
                             "screens/page1-normal.png", "screens/page1-select.png", "screens/page1-active.png",
                             "page1/GP1.txt", "page1/GroupList.txt", "page1/DSC_SP.bmp", "page1/btn2thumMASK.bmp"}) {
        EXPECT_TRUE(fs::exists(path("out") / name)) << name;
    }
    EXPECT_FALSE(fs::exists(path("out/VIDEO_TS")));
    // Button 1 ends on row 190 in the design, an even row, and is written with y1=191. Its other
    // three edges stay as designed: 80, 150 and 300.
    const std::string spumux = readText(path("out/kit/page1-spumux.xml"));
    EXPECT_NE(spumux.find("<button name=\"1\" x0=\"80\" y0=\"150\" x1=\"300\" y1=\"191\""), std::string::npos) << spumux;
    EXPECT_NE(spumux.find("<action name=\"n\""), std::string::npos) << spumux;
    EXPECT_EQ(spumux.find("name=\"37\""), std::string::npos);
}

// A page may be a folder of assets as well as a design. The folder's GP1.txt is then the source of
// the colours, so an edit made there has to reach both the copy in OUTDIR and the pictures of the
// kit.
TEST_F(DvdCommand, AFolderPageCarriesTheEditsOfTheSettingsDialog)
{
    const QString menu = design(menuFixture());
    ASSERT_EQ(kestrel({QStringLiteral("generate"), QStringLiteral("--quiet"), menu, q(path("assets"))}).status, 0);
    // As if the dialog had changed slot 1's Select colour and contrast.
    std::string text = readText(path("assets/GP1.txt"));
    // The line holds the slot, then red, green and blue, then the contrast. The newline is part of
    // the search text, so that a contrast which merely starts with 8 would not match.
    const std::string from = "selectcolor 1 0 0 0 8\n";
    ASSERT_NE(text.find(from), std::string::npos) << text;
    text.replace(text.find(from), from.size(), "selectcolor 1 10 20 30 5\n");
    std::ofstream(path("assets/GP1.txt"), std::ios::binary) << text;

    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), q(path("assets")), q(path("out")),
                             QStringLiteral("--placeholder-titles")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The page's description is compared with the edited text as a whole, so a build that wrote
    // the file afresh and lost or reordered a line would be noticed.
    EXPECT_EQ(readText(path("out/page1/GP1.txt")), text);
    // Contrast runs from 0 to 15 and the picture's alpha from 0 to 255, so one step is 17: the
    // edited contrast 5 must come out as alpha 85. The picture shows the Select state, which is
    // the state whose line was edited.
    const QImage select(q(path("out/kit/page1-select.png")));
    ASSERT_FALSE(select.isNull());
    // The fixture's subpicture: slot 1 (black) inside button 1.
    EXPECT_EQ(select.pixel(100, 160), qRgba(10, 20, 30, 5 * 17));

    // A folder page where another page's assets would go is refused before it is overwritten.
    const ProgramRun clash = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), menu, q(path("out/page1")),
                                      q(path("out")), QStringLiteral("--placeholder-titles")});
    // The design is page 1 and `out/page1` is page 2, while OUTDIR is `out`. Page 1's assets would
    // be written over the folder page 2 is read from, so the command is refused as a usage error,
    // and the next check but one shows that the edited file is untouched.
    EXPECT_EQ(clash.status, 64);
    EXPECT_NE(clash.err.find("page 1's assets are written into this folder"), std::string::npos) << clash.err;
    EXPECT_EQ(readText(path("out/page1/GP1.txt")), text);
}

// The design's standard and aspect travel with the assets in KestrelFormat.txt: the disc of the
// PAL 16:9 example's folder is 16:9 as the design's would be, --aspect still decides, a folder
// written before the record is 4:3 as it was, and a record that is wrong is refused by its name.
TEST_F(DvdCommand, TheAspectTravelsWithTheAssetFolder)
{
    // Without the example there is nothing to build, and a null pointer must not reach the path
    // constructor below.
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString example = q(fs::path(source) / "examples/sample-menu-pal-wide.psd");
    ASSERT_EQ(kestrel({QStringLiteral("generate"), QStringLiteral("--quiet"), example, q(path("assets"))}).status, 0);
    EXPECT_EQ(readText(path("assets/KestrelFormat.txt")), "kestrel-format 1\nstandard PAL\naspect 16:9\n");
    // `older` gets every file but the record, so the two folders differ in nothing else, and a
    // difference between their discs can come only from the record.
    fs::create_directories(path("older"));
    for (const fs::directory_entry& entry : fs::directory_iterator(path("assets"))) {
        if (entry.path().filename() != "KestrelFormat.txt") {
            fs::copy_file(entry.path(), path("older") / entry.path().filename());
        }
    }

    // The four cases pair each folder with and without --aspect. In each pair the option gives the
    // opposite of what the folder alone leads to, so an option that was ignored would show.
    const struct {
        const char* what;
        const char* folder;
        QStringList options;
        bool wide;
    } cases[] = {
        {"the folder's own aspect", "assets", {}, true},
        {"--aspect 4:3 over it", "assets", {QStringLiteral("--aspect"), QStringLiteral("4:3")}, false},
        {"a folder without the record", "older", {}, false},
        {"--aspect 16:9 over that", "older", {QStringLiteral("--aspect"), QStringLiteral("16:9")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has an OUTDIR of its own: `disc-assets`, `disc-assets-aspect`, `disc-older`
        // and `disc-older-aspect`. Sharing one would let a letterbox file from a wide build be
        // found by the check for a 4:3 one.
        const fs::path out = path(std::string("disc-") + c.folder + (c.options.isEmpty() ? "" : "-aspect"));
        const ProgramRun run = kestrel(QStringList{QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"),
                                                   q(path(c.folder)), q(out), QStringLiteral("--placeholder-titles")}
                                       << c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string xml = readText(out / "kit/dvdauthor.xml");
        const std::string aspect = c.wide ? "aspect=\"16:9\"" : "aspect=\"4:3\"";
        const std::string other = c.wide ? "aspect=\"4:3\"" : "aspect=\"16:9\"";
        // The expected aspect has to be present and the other one absent. The first check alone
        // would pass for a file in which the menus had one shape and the titles the other.
        EXPECT_NE(xml.find(aspect), std::string::npos) << xml;
        EXPECT_EQ(xml.find(other), std::string::npos) << xml;
        // The second set of button positions, for a 16:9 menu shown letterboxed on a 4:3 set,
        // belongs to wide discs alone.
        EXPECT_EQ(fs::exists(out / "kit/page1-spumux-letterbox.xml"), c.wide);
        // A wide screen is previewed at its display shape: 576 rows at 16:9 are 576 * 16 / 9 =
        // 1024 columns. The 4:3 preview keeps the 720 x 576 of the frame.
        EXPECT_EQ(QImage(q(out / "screens/page1-select.png")).size(), c.wide ? QSize(1024, 576) : QSize(720, 576));
        // The page's folder on the disc keeps the page's own frame.
        EXPECT_EQ(readText(out / "page1/KestrelFormat.txt"),
                  std::string("kestrel-format 1\nstandard PAL\naspect ") + (c.folder == std::string("assets") ? "16:9" : "4:3") + "\n");
    }

    // One record has a value that is unknown, the other has values that are valid by themselves
    // but contradict the pictures beside it. In the second case the size of the background
    // decides, 720 × 576 being PAL.
    const struct {
        const char* what;
        const char* record;
        const char* message;
    } refused[] = {
        {"an unknown aspect", "kestrel-format 1\nstandard PAL\naspect 21:9\n", "/KestrelFormat.txt: line 3: '21:9' is not an aspect"},
        {"the other standard", "kestrel-format 1\nstandard NTSC\naspect 16:9\n",
         "/KestrelFormat.txt: it says NTSC, but DSC_BG.bmp is 720 × 576 (PAL)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // This overwrites the record in `assets`, so the loop has to come after the cases above,
        // which need the one written by `generate`.
        std::ofstream(path("assets/KestrelFormat.txt"), std::ios::binary) << r.record;
        const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), q(path("assets")),
                                        q(path("refused")), QStringLiteral("--placeholder-titles")});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(path("assets").string() + r.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("refused")));
    }
}

// The warning is tested in both directions, on two pages that differ in their background alone. A
// check that always warned would fail on the white page, and one that never did would fail on the
// blue one.
TEST_F(DvdCommand, ATextThatCannotBeReadGetsAWarning)
{
    // The fixture's dark blue background under the main text area, then a white one; the
    // text colour is the design's black.
    MenuFixture light = menuFixture();
    // Black text on opaque white has the highest contrast there is, 21:1, far above the 3:1 named
    // in the warning.
    light.background = testing::solidLayer("Background", 0xFFFFFFFF);
    struct Case {
        const char* name;
        MenuFixture fixture;
        bool warned;
    };
    for (const Case& c : {Case{"dark.psd", menuFixture(), true}, Case{"light.psd", light, false}}) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"),
                                        design(c.fixture, c.name), q(path(std::string("out-") + c.name)),
                                        QStringLiteral("--placeholder-titles"), QStringLiteral("--text=1:main=Summer")});
        // An unreadable text is a matter for a warning and not for a refusal, so both pages must
        // build.
        ASSERT_EQ(run.status, 0) << run.err;
        // The ratio is matched as a pattern with two decimals, so the test does not fix the exact
        // figure for the dark background. The opening bracket before `3:1` is escaped because it
        // is plain text in the message.
        const std::regex warning("warning: page 1, main text: the text colour #000000 reaches only [0-9]+\\.[0-9][0-9]:1 "
                                 "against the menu frame under its area \\(3:1 is the least");
        EXPECT_EQ(std::regex_search(run.err, warning), c.warned) << run.err;
    }
}

// --- discs through the real tools --------------------------------------------------------------

// The example's pages as a player finds them, against the menu descriptions they came from.
void expectPagesAsDesigned(const QJsonArray& pages, const fs::path& out, int pageCount)
{
    // A failed ASSERT in this helper ends the helper and not the test that called it, so the
    // caller goes on to its own checks. The count is asserted because the loop indexes `pages` up
    // to `pageCount`.
    ASSERT_EQ(pages.size(), pageCount);
    for (int p = 0; p < pageCount; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const fs::path folder = out / ("page" + std::to_string(p + 1));
        // The expected values are read from the assets in OUTDIR, the description and the
        // subpicture the disc was made from. The disc is thus checked against data that can be
        // read without any DVD tool.
        MenuDesign design;
        MenuDescriptionError error;
        ASSERT_TRUE(readMenuDescriptionFile(folder / "GP1.txt", design, &error)) << error.text();
        const QImage sub(q(folder / "DSC_SP.bmp"));
        ASSERT_FALSE(sub.isNull());
        const QJsonObject page = pages[p].toObject();
        EXPECT_EQ(page.value(QStringLiteral("problem")).toString(), QString());
        // The pages are menus 1, 2 and so on of title set 1, in the order they were given on the
        // command line.
        EXPECT_EQ(page.value(QStringLiteral("titleset")).toInt(), 1);
        EXPECT_EQ(page.value(QStringLiteral("menu")).toInt(), p + 1);

        // A button on the disc has a number counted from 1 without gaps, while a design has fixed
        // ids, some of them unused. `ids` lists the ids that have an area, in rising order, and
        // this order is the disc's numbering. Ids from `kButtonMain` on are not gone through.
        std::vector<ButtonId> ids;
        for (ButtonId id = 0; id < kButtonMain; ++id) {
            const Rect16& r = design.buttonRegions.rects[id];
            if (rectHasArea(r)) {
                ids.push_back(id);
            }
        }
        // Turns an id into its number on the disc. With ids 0, 1 and `kButtonNext` in use,
        // `kButtonNext` is number 3. An id that is not in use gives one more than the number of
        // buttons, which no button has, so a link to it fails the comparisons below.
        const auto number = [&ids](ButtonId id) {
            return int(std::find(ids.begin(), ids.end(), id) - ids.begin()) + 1;
        };
        const QJsonArray buttons = page.value(QStringLiteral("buttons")).toArray();
        // Asserted, because the loop takes a button from the array for each id.
        ASSERT_EQ(buttons.size(), qsizetype(ids.size()));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const ButtonId id = ids[i];
            SCOPED_TRACE("button id " + std::to_string(id));
            const QJsonObject b = buttons[qsizetype(i)].toObject();
            const Rect16& r = design.buttonRegions.rects[id];
            // The design's inclusive rectangle, kept on the disc.
            EXPECT_EQ(b.value(QStringLiteral("left")).toInt(), r.left);
            EXPECT_EQ(b.value(QStringLiteral("right")).toInt(), r.right);
            EXPECT_EQ(b.value(QStringLiteral("top")).toInt(), r.top);
            EXPECT_EQ(b.value(QStringLiteral("bottom")).toInt(), r.bottom);
            const NavLinks& nav = design.navLinks[id];
            // The design's links name ids and the disc's name numbers, so each goes through
            // `number` before they are compared.
            EXPECT_EQ(b.value(QStringLiteral("up")).toInt(), number(nav.up));
            EXPECT_EQ(b.value(QStringLiteral("down")).toInt(), number(nav.down));
            EXPECT_EQ(b.value(QStringLiteral("leftLink")).toInt(), number(nav.left));
            EXPECT_EQ(b.value(QStringLiteral("rightLink")).toInt(), number(nav.right));
            // The buttons that lead to the next and previous page act as soon as they are reached,
            // without the activate key. The walks through two pages rely on it: a `down` from the
            // last title button is enough to arrive on page 2.
            EXPECT_EQ(b.value(QStringLiteral("autoAction")).toBool(), id == kButtonNext || id == kButtonPrev);

            // The slots drawn inside the highlight, by their exact original colours.
            std::set<int> present;
            // Both bounds are inclusive, as the rectangle's right and bottom are its last column
            // and row.
            for (int y = r.top; y <= r.bottom; ++y) {
                for (int x = r.left; x <= r.right; ++x) {
                    const RgbTriple c = rgbTriple(sub.pixel(x, y) & 0xFFFFFF);
                    for (int s = 0; s < 4; ++s) {
                        // Row 0 of `stateColors` holds the colours as they were drawn, and a pixel
                        // belongs to the first slot whose colour it has exactly. The `break`
                        // matters when two slots share a colour: the pixel counts for the lower
                        // slot and not for both.
                        if (design.stateColors[0][std::size_t(s)] == c) {
                            present.insert(s);
                            break;
                        }
                    }
                }
            }
            const char* states[] = {"normal", "select", "active"};
            // Contrast has one row per state, but the colours have the drawn ones in front. State
            // 1, Select, therefore takes its contrast from row 1 and its colours from row 2.
            for (int state = 0; state < 3; ++state) {
                SCOPED_TRACE(states[state]);
                std::vector<std::pair<RgbTriple, int>> expected;
                for (const int s : present) {
                    const int contrast = design.stateContrast[std::size_t(state)][std::size_t(s)];
                    // A slot with contrast 0 is invisible, so it is not expected among the shades
                    // the disc shows.
                    if (contrast > 0) {
                        expected.emplace_back(design.stateColors[std::size_t(state + 1)][std::size_t(s)], contrast);
                    }
                }
                const QJsonArray shades = b.value(QString::fromLatin1(states[state])).toArray();
                // The equal count rules out extra shades, and the loop below looks for each
                // expected one wherever it stands in the list, since the order of the shades is
                // not part of the design.
                EXPECT_EQ(shades.size(), qsizetype(expected.size()));
                for (const auto& [color, contrast] : expected) {
                    const bool found = std::any_of(shades.begin(), shades.end(), [&](const QJsonValue& v) {
                        const QJsonObject shade = v.toObject();
                        const QJsonArray rgb = shade.value(QStringLiteral("rgb")).toArray();
                        // Through the colour table's Y Cr Cb: a few steps of rounding.
                        return shade.value(QStringLiteral("contrast")).toInt() == contrast &&
                               std::abs(rgb[0].toInt() - color.red) <= 3 && std::abs(rgb[1].toInt() - color.green) <= 3 &&
                               std::abs(rgb[2].toInt() - color.blue) <= 3;
                    });
                    EXPECT_TRUE(found) << int(color.red) << " " << int(color.green) << " " << int(color.blue) << " /"
                                       << contrast << " in " << QJsonDocument(shades).toJson(QJsonDocument::Compact).toStdString();
                }
            }
        }
    }
}

// The chapter starts of the disc's title `number` as kestrel-dvdcheck reads them from the
// disc, each within a frame of `expectedMs`.
void expectChapterStarts(const QJsonObject& report, int number, const std::vector<long>& expectedMs)
{
    const QJsonArray titles = report.value(QStringLiteral("titleList")).toArray();
    // Guards the access to `number - 1` in the next line. Title numbers count from 1.
    ASSERT_GE(titles.size(), number);
    const QJsonObject title = titles[number - 1].toObject();
    EXPECT_EQ(title.value(QStringLiteral("number")).toInt(), number);
    const QJsonArray starts = title.value(QStringLiteral("chapterStartsMs")).toArray();
    ASSERT_EQ(starts.size(), qsizetype(expectedMs.size())) << "title " << number;
    for (std::size_t i = 0; i < expectedMs.size(); ++i) {
        // One frame lasts 40 ms at 25 frames per second and about 33 ms at 29.97, so 40 covers
        // both rates. A chapter asked for at 1500 ms may be found from 1460 to 1540 ms.
        EXPECT_NEAR(starts[qsizetype(i)].toDouble(), double(expectedMs[i]), 40.0)
            << "title " << number << ", chapter " << i + 1;
    }
}

// An NTSC 4:3 disc: every domain 720 x 480 at 4:3, every page one subpicture stream (physical
// stream 0) and one button group for 4:3 that holds the page's buttons; a player on a 16:9
// set shows the menu as it is, through that stream and group.
void expectNtscFourThree(const QJsonObject& report, const fs::path& disc)
{
    // The loop takes in every domain listed, so it suits discs whose domains are all expected to
    // have these attributes. An EXPECT in it lets the remaining domains be checked after one has
    // failed.
    for (const QJsonValue& value : report.value(QStringLiteral("domains")).toArray()) {
        const QJsonObject domain = value.toObject();
        SCOPED_TRACE(domain.value(QStringLiteral("name")).toString().toStdString());
        EXPECT_EQ(domain.value(QStringLiteral("standard")).toString(), QStringLiteral("NTSC"));
        EXPECT_EQ(domain.value(QStringLiteral("width")).toInt(), 720);
        EXPECT_EQ(domain.value(QStringLiteral("height")).toInt(), 480);
        EXPECT_EQ(domain.value(QStringLiteral("aspect")).toString(), QStringLiteral("4:3"));
    }
    const QJsonArray pages = report.value(QStringLiteral("pages")).toArray();
    for (const QJsonValue& value : pages) {
        const QJsonObject page = value.toObject();
        const QJsonArray streams = page.value(QStringLiteral("subpictureStreams")).toArray();
        ASSERT_EQ(streams.size(), 1);
        EXPECT_EQ(streams[0].toObject().value(QStringLiteral("fourThree")).toInt(), 0);
        const QJsonArray groups = page.value(QStringLiteral("buttonGroups")).toArray();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].toObject().value(QStringLiteral("display")).toString(), QStringLiteral("4:3"));
        const QJsonArray inGroup = groups[0].toObject().value(QStringLiteral("buttons")).toArray();
        const QJsonArray buttons = page.value(QStringLiteral("buttons")).toArray();
        // The button list and the single group describe the same rectangles. They are compared
        // edge by edge, after their lengths, so that the index is valid in both.
        ASSERT_EQ(inGroup.size(), buttons.size());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            for (const char* edge : {"left", "top", "right", "bottom"}) {
                EXPECT_EQ(inGroup[i].toObject().value(QLatin1String(edge)), buttons[i].toObject().value(QLatin1String(edge)));
            }
        }
    }
    // The next line takes the first page, which has to exist. The loop above would have passed
    // without checking anything on an empty list.
    ASSERT_FALSE(pages.isEmpty());
    const QJsonObject second = pages[0].toObject().value(QStringLiteral("buttons")).toArray().at(1).toObject();
    const auto edge = [&](const char* name) { return std::to_string(second.value(QLatin1String(name)).toInt()); };
    // The checker is asked to act as a player on a 16:9 set. A 4:3 menu has one stream and one
    // group, and the answer must still be stream 0 and group 1 with the rectangle unchanged.
    const ProgramRun wide = runProgram(QStringLiteral("kestrel-dvdcheck"),
                                       {q(disc), QStringLiteral("--list"), QStringLiteral("--display"), QStringLiteral("16:9"),
                                        QStringLiteral("--play"), QStringLiteral("down; expect button 2")});
    EXPECT_EQ(wide.status, 0) << wide.err << wide.out;
    // The expected line is put together from the rectangle in the JSON report, so the test also
    // ties the checker's printed steps to its report. The complete line is searched for, from its
    // indent to its newline.
    const std::string line = "  down: page 1, button 2; 4:3: stream 0, group 1, x " + edge("left") + "-" + edge("right") +
                             ", y " + edge("top") + "-" + edge("bottom") + "\n";
    EXPECT_NE(wide.out.find(line), std::string::npos) << line << "in:\n" << wide.out;
    EXPECT_NE(wide.out.find("titleset 1 menus: NTSC 720 x 480, 4:3, 1 subpicture stream\n"), std::string::npos) << wide.out;
}

// The widest walk through a disc: two pages, paging in both directions, titles from both pages,
// the image, and a rebuild over the same folder with fewer pages.
TEST_F(DvdCommand, TheExampleOnTwoPagesPlaysAsDesigned)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString example = q(fs::path(source) / "examples/sample-menu.psd");
    // The space here and the quote in the image's name have to survive every tool's command line
    // and the files written for the tools.
    const fs::path out = path("disc out");
    const fs::path iso = path("it's a disc.iso");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), example, example, q(out), QStringLiteral("--placeholder-titles"),
                             QStringLiteral("--iso"), q(iso)});
    ASSERT_EQ(run.status, 0) << run.err;
    // The example has four title buttons, so two pages of it make eight titles.
    EXPECT_NE(run.out.find("VIDEO_TS: the disc, 2 pages and 8 titles"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(out / "VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_FALSE(fs::exists(out / "kit/disc-partial"));
    EXPECT_TRUE(fs::is_regular_file(iso));
    // The image is written under a second name that ends in `.partial`. After a build that went
    // well, neither that file nor the unfinished disc in the kit may remain.
    EXPECT_FALSE(fs::exists(fs::path(iso.string() + ".partial")));

    // Titles are numbered through the pages: button 3 of page 2 is title 4 + 3 = 7. After a title
    // the player must be back on the page and button it came from. `down` from button 4 and `up`
    // from button 1 of page 1 both lead to page 2, since with two pages the next and the previous
    // page are the same one.
    const QString walk = QStringLiteral(
        "expect page 1; expect button 1; down; expect button 2; activate; expect title 2; expect page 1; "
        "expect button 2; down; down; expect page 1; expect button 4; down; expect page 2; expect button 1; "
        "select 3; activate; expect title 7; expect page 2; expect button 3; up; up; up; expect page 1; "
        "expect button 1; up; expect page 2; expect button 1; right; expect button 2; right; right; right; "
        "expect page 1; expect button 1");
    const QJsonObject report = check(out, {walk});
    EXPECT_EQ(report.value(QStringLiteral("titles")).toInt(), 8);
    expectPagesAsDesigned(report.value(QStringLiteral("pages")).toArray(), out, 2);
    expectPlaysPass(report);
    expectNtscFourThree(report, out);

    // The image holds the same disc.
    const QJsonObject fromImage = check(iso, {QStringLiteral("select 2; activate; expect title 2; expect button 2")});
    // The image is read by the checker directly, without unpacking, and must show both pages too.
    EXPECT_EQ(fromImage.value(QStringLiteral("pages")).toArray().size(), 2);
    expectPlaysPass(fromImage);

    // A second run replaces the disc of the first.
    const ProgramRun again = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), example, q(out), QStringLiteral("--placeholder-titles")});
    EXPECT_EQ(again.status, 0) << again.err;
    // The rebuild had one page, so two pages here would mean that parts of the first disc were
    // still in use.
    EXPECT_EQ(check(out, {}).value(QStringLiteral("pages")).toArray().size(), 1);
}

// Covers how films reach the disc: one that can be used as it is, one that has to be converted,
// and names that would break careless quoting. It also covers a page whose Normal state is drawn
// into the menu's video instead of the subpicture.
TEST_F(DvdCommand, UserTitlesWithAwkwardNamesAndTheNormalStateBakedIn)
{
    // Two small videos made by ffmpeg: one already DVD video, one that needs converting, with
    // a name that starts with '-' and holds quotes, spaces and a colon.
    const fs::path ready = path("ready title.mpg");
    const fs::path awkward = path("-it's a \"film\": 1.mp4");
    // `-target ntsc-dvd` makes a file with the codecs, size and rate of NTSC DVD video, and the
    // silent track gives it sound. That is what lets the build take it without a conversion.
    const ProgramRun makeReady = runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                                     {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("testsrc=size=720x480:rate=30000/1001:duration=1"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("anullsrc=channel_layout=stereo:sample_rate=48000"),
                                      QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-target"),
                                      QStringLiteral("ntsc-dvd"), QStringLiteral("-aspect"), QStringLiteral("4:3"), q(ready)});
    ASSERT_EQ(makeReady.status, 0) << makeReady.err;
    // A single known colour lets the thumbnail be recognised later: 0x20C040 is red 32, green 192,
    // blue 64. Its size and 25 frames per second differ from the disc's, which makes a conversion
    // necessary. The `file:` prefix keeps the colon in the name from being read as the end of a
    // protocol's name.
    const ProgramRun makeWide = runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                                    {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("color=c=0x20C040:size=320x180:rate=25:duration=1"),
                                     QStringLiteral("file:") + q(awkward)});
    ASSERT_EQ(makeWide.status, 0) << makeWide.err;

    // A chart that shows slot 1 (the fixture's black) in the Normal state too.
    MenuFixture charted = menuFixture();
    testing::ChartValues chart;
    // Slots 0 and 3 are both white here. Slot 1 is the black one that the pixel checks below look
    // for.
    const std::array<RgbTriple, 4> census = {RgbTriple{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {255, 255, 255}};
    chart.colors = {census, census, {RgbTriple{255, 255, 255}, {0, 0, 0}, {255, 255, 0}, {255, 255, 255}}, census};
    // The rows are Normal, Select and Active, the columns slots 0 to 3. Normal shows slot 1 at the
    // full 15 and nothing else; slot 0 stays invisible in every state.
    chart.contrast = {{{0, 15, 0, 0}, {0, 8, 8, 8}, {0, 15, 15, 15}}};
    charted.colorChart = testing::colorChartLayer(chart);

    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), design(charted), q(out), QStringLiteral("--bake-normal"),
                             QStringLiteral("--title=1:1=") + q(ready), QStringLiteral("--title=1:2=") + q(awkward),
                             QStringLiteral("--text=1:main=Kestrel \u00b7 test disc")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The film that is DVD video already is read where it is: no copy, no link in the kit.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "kit/title-p1-b1.mpg")));
    // The description names the user's file by its full path, which is how a film can be used
    // without being in the kit.
    EXPECT_NE(readText(out / "kit/dvdauthor.xml").find("<vob file=\"" + ready.string() + "\"/>"), std::string::npos);
    EXPECT_NE(run.out.find("converting title 2 (page 1, button 2) from " + awkward.string()), std::string::npos) << run.out;
    // The thumbnail of button 2 shows a frame of its converted title: green, letterboxed.
    const QImage frame(q(out / "kit/page1-menu.png"));
    ASSERT_FALSE(frame.isNull());
    // The thumbnail of button 2 covers columns 340 to 460 and rows 230 to 310, and this is its
    // centre, well away from the bars above and below the picture. The limits leave room for what
    // two video conversions do to 192 green and 32 red.
    const QRgb thumbnail = frame.pixel(400, 270);
    EXPECT_GT(qGreen(thumbnail), 150);
    EXPECT_LT(qRed(thumbnail), 80);
    // The Normal state is in the video: the black of slot 1 at full contrast.
    EXPECT_EQ(frame.pixel(100, 160), qRgb(0, 0, 0));

    // Button 1 plays the film that was used in place and button 2 the converted one, and each
    // title has to lead back to its own button.
    const QJsonObject report = check(out, {QStringLiteral("expect button 1; activate; expect title 1; "
                                                          "expect button 1; down; activate; expect title 2; expect button 2")});
    expectPlaysPass(report);
    const QJsonObject page = report.value(QStringLiteral("pages")).toArray().first().toObject();
    // With the Normal state in the video, the subpicture shows nothing until a button is highlighted.
    EXPECT_TRUE(page.value(QStringLiteral("subpicture")).toArray().isEmpty());
    const QJsonObject first = page.value(QStringLiteral("buttons")).toArray().first().toObject();
    EXPECT_TRUE(first.value(QStringLiteral("normal")).toArray().isEmpty());
    // Baking in concerns the Normal state alone: the highlight of a selected button still has to
    // come from the subpicture, because video cannot follow the selection.
    EXPECT_FALSE(first.value(QStringLiteral("select")).toArray().isEmpty());
    // The fixture's highlights end on even rows; the disc has them one row longer.
    EXPECT_EQ(first.value(QStringLiteral("bottom")).toInt(), 191);
}

// ffprobe's view of the first video stream of a file: width, height, frame rate, display
// aspect, and with `count` the number of frames.
QJsonObject probeVideo(const fs::path& file, bool count = false)
{
    QStringList arguments = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                             QStringLiteral("v:0"), QStringLiteral("-show_streams"), QStringLiteral("-print_format"),
                             QStringLiteral("json")};
    // Counting means that ffprobe decodes the whole stream, so it is asked for just where the
    // number of frames matters.
    if (count) {
        arguments << QStringLiteral("-count_frames");
    }
    arguments << q(file);
    const ProgramRun run = runProgram(QStringLiteral("/usr/bin/ffprobe"), arguments);
    // An ASSERT cannot be used in a function that returns a value. After a failure the text is not
    // valid JSON and the result is an empty object, so the caller's comparisons fail as well.
    EXPECT_EQ(run.status, 0) << run.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
        .object()
        .value(QStringLiteral("streams"))
        .toArray()
        .first()
        .toObject();
}

// The four formats, each from an example page and a film of the disc's rate in the menus'
// shape: the menus and titles in the standard and aspect, every button where the page has
// it (the letterbox stream's at three quarters of the height), the navigation, a film at the
// disc's rate with all its frames, and a 16:9 film filling its 16:9 title.
TEST_F(DvdCommand, EveryFormatEndToEnd)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString ntscExample = q(fs::path(source) / "examples/sample-menu.psd");
    const QString palExample = q(fs::path(source) / "examples/sample-menu-pal-wide.psd");
    // The examples are NTSC 4:3 and PAL 16:9 by themselves. The other two formats are made from
    // the same designs with --aspect, so each example is used both in its own shape and in the
    // other one.
    const struct Case {
        const char* name;
        QString page;
        QString aspect;   // --aspect, or none
        bool pal;
        bool wide;
    } cases[] = {
        {"NTSC 4:3", ntscExample, QString(), false, false},
        {"NTSC 16:9", ntscExample, QStringLiteral("16:9"), false, true},
        {"PAL 4:3", palExample, QStringLiteral("4:3"), true, false},
        {"PAL 16:9", palExample, QString(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives `ntsc`, `ntsc-wide`, `pal` and `pal-wide`, so that the film, the output and the
        // still of one case cannot be mistaken for those of another.
        const std::string stem = std::string(c.pal ? "pal" : "ntsc") + (c.wide ? "-wide" : "");
        const int height = c.pal ? 576 : 480;
        // A green film of 1.5 s (2 s at 25) at the disc's rate, 16:9 or 4:3.
        const fs::path film = path(stem + ".mp4");
        const QString size = c.wide ? QStringLiteral("1280x720") : QStringLiteral("640x480");
        const QString rate = c.pal ? QStringLiteral("25") : QStringLiteral("30000/1001");
        // 50 frames at 25 per second are 2 s, and 45 frames at 30000/1001 are just over 1.5 s.
        // Cutting the source by its number of frames, and not by a duration, gives an exact count
        // to compare after the conversion.
        const int frames = c.pal ? 50 : 45;
        const ProgramRun made = makeFilm(
            film, QStringLiteral("color=c=0x20C040:size=%1:rate=%2,trim=end_frame=%3").arg(size, rate).arg(frames));
        ASSERT_EQ(made.status, 0) << made.err;

        const fs::path out = path(stem);
        QStringList arguments = {QStringLiteral("dvd"), c.page, q(out), QStringLiteral("--placeholder-titles"),
                                 QStringLiteral("--title=1:1=") + q(film)};
        // A null string means that no option is given, and the disc then takes the aspect of the
        // page's design.
        if (!c.aspect.isNull()) {
            arguments << QStringLiteral("--aspect") << c.aspect;
        }
        const ProgramRun run = kestrel(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // The film has the disc's own rate, so the warning about a converted rate must not appear.
        EXPECT_EQ(run.err.find("frames per second"), std::string::npos) << "no conversion of the rate: " << run.err;

        // Menus and titles in the disc's standard and shape.
        const QJsonObject menu = probeVideo(out / "VIDEO_TS/VTS_01_0.VOB");
        EXPECT_EQ(menu.value(QStringLiteral("height")).toInt(), height);
        EXPECT_EQ(menu.value(QStringLiteral("display_aspect_ratio")).toString(),
                  c.wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));
        // `VTS_01_0.VOB` holds the menus of title set 1 and `VTS_01_1.VOB` its titles, so the two
        // are probed separately.
        const QJsonObject title = probeVideo(out / "VIDEO_TS/VTS_01_1.VOB", true);
        EXPECT_EQ(title.value(QStringLiteral("height")).toInt(), height);
        EXPECT_EQ(title.value(QStringLiteral("r_frame_rate")).toString(), c.pal ? QStringLiteral("25/1")
                                                                                  : QStringLiteral("30000/1001"));
        EXPECT_EQ(title.value(QStringLiteral("display_aspect_ratio")).toString(),
                  c.wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));

        // The film fills its title: no black bars at the edges of a frame from its middle.
        const fs::path still = path(stem + "-frame.png");
        const ProgramRun grab = runProgram(
            QStringLiteral("/usr/bin/ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
             q(out / "kit/title-p1-b1.mpg"), QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-update"),
             QStringLiteral("1"), q(still)});
        ASSERT_EQ(grab.status, 0) << grab.err;
        const QImage picture(q(still));
        ASSERT_EQ(picture.size(), QSize(720, height));
        // The points lie a few pixels inside the corners, the top edge and the left edge. Bars
        // above and below would turn the corners and the top one black, bars at the sides the
        // corners and the left one. The film's green is 192, so 120 allows for the loss in
        // conversion.
        for (const QPoint at : {QPoint(4, 4), QPoint(715, 4), QPoint(4, height - 5), QPoint(715, height - 5),
                                QPoint(360, 2), QPoint(2, height / 2)}) {
            EXPECT_GT(qGreen(picture.pixel(at)), 120) << at.x() << "," << at.y();
        }
        // All the film's frames, none added or dropped by a conversion of the rate.
        const QJsonObject converted = probeVideo(out / "kit/title-p1-b1.mpg", true);
        // ffprobe writes this count as a string in its JSON, hence the step through `toString`;
        // `toInt` on the value itself would give 0.
        EXPECT_EQ(converted.value(QStringLiteral("nb_read_frames")).toString().toInt(), frames);

        // The page as designed, and a walk through it.
        const QJsonObject report =
            check(out, {QStringLiteral("expect page 1; expect button 1; activate; expect title 1; expect page 1; "
                                       "expect button 1; down; expect button 2; activate; expect title 2; "
                                       "expect button 2")});
        expectPlaysPass(report);
        expectPagesAsDesigned(report.value(QStringLiteral("pages")).toArray(), out, 1);

        // What the disc says: every domain in the standard, the menus and the title in the
        // shape, and on the page one button group per kind of set: for a 16:9 page the
        // widescreen group as designed and the letterbox group at three quarters of the
        // height, centred (y' = 3y/4 + height/8, the bottom row its last).
        int withVideo = 0;
        for (const QJsonValue& value : report.value(QStringLiteral("domains")).toArray()) {
            const QJsonObject domain = value.toObject();
            SCOPED_TRACE(domain.value(QStringLiteral("name")).toString().toStdString());
            if (!domain.value(QStringLiteral("video")).toBool()) {
                // The video manager has no menu of its own: its attributes are not shown.
                EXPECT_EQ(domain.value(QStringLiteral("titleset")).toInt(), 0);
                continue;
            }
            // Counts the domains that have video. Without the count, a report that listed none, or
            // marked every one as having no video, could pass the loop with little checked.
            ++withVideo;
            EXPECT_EQ(domain.value(QStringLiteral("standard")).toString(),
                      c.pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
            EXPECT_EQ(domain.value(QStringLiteral("height")).toInt(), height);
            EXPECT_EQ(domain.value(QStringLiteral("aspect")).toString(),
                      c.wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));
        }
        EXPECT_EQ(withVideo, 2) << "title set 1's menus and titles";
        const QJsonObject page = report.value(QStringLiteral("pages")).toArray().at(0).toObject();
        const QJsonArray buttons = page.value(QStringLiteral("buttons")).toArray();
        const QJsonArray groups = page.value(QStringLiteral("buttonGroups")).toArray();
        // A 4:3 menu looks the same on both kinds of set and needs one group. A 16:9 menu needs a
        // second one for sets that show it letterboxed, where the buttons lie elsewhere.
        ASSERT_EQ(groups.size(), c.wide ? 2 : 1);
        EXPECT_EQ(page.value(QStringLiteral("subpictureStreams")).toArray().size(), 1);
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QJsonObject group = groups[g].toObject();
            // On a wide page the groups are expected in a fixed order, widescreen first and
            // letterbox second.
            const bool letterboxGroup = c.wide && g == 1;
            EXPECT_EQ(group.value(QStringLiteral("display")).toString(),
                      !c.wide ? QStringLiteral("4:3") : letterboxGroup ? QStringLiteral("letterbox")
                                                                         : QStringLiteral("widescreen"));
            const QJsonArray rects = group.value(QStringLiteral("buttons")).toArray();
            ASSERT_EQ(rects.size(), buttons.size());
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                SCOPED_TRACE("group " + std::to_string(g + 1) + ", button " + std::to_string(i + 1));
                const QJsonObject b = buttons[i].toObject();
                const QJsonObject r = rects[i].toObject();
                const auto edge = [](const QJsonObject& o, const char* name) { return o.value(QLatin1String(name)).toInt(); };
                // Letterboxing squeezes the picture in height and leaves its width alone, so the
                // columns are the same in both groups.
                EXPECT_EQ(edge(r, "left"), edge(b, "left"));
                EXPECT_EQ(edge(r, "right"), edge(b, "right"));
                // The added 3 makes the division by 4 round up. At a height of 480 a top row of
                // 150 becomes 60 + 453 / 4 = 173. For the bottom the row after the last is scaled
                // and one taken off again: 191 becomes 60 + 579 / 4 - 1 = 203.
                EXPECT_EQ(edge(r, "top"), letterboxGroup ? height / 8 + (3 * edge(b, "top") + 3) / 4 : edge(b, "top"));
                EXPECT_EQ(edge(r, "bottom"),
                          letterboxGroup ? height / 8 + (3 * (edge(b, "bottom") + 1) + 3) / 4 - 1 : edge(b, "bottom"));
            }
        }
        // A player on a 4:3 set: the same buttons and links, shown through the letterbox group.
        const ProgramRun onFourThree = runProgram(
            QStringLiteral("kestrel-dvdcheck"),
            {q(out), QStringLiteral("--display"), QStringLiteral("4:3"), QStringLiteral("--play"),
             QStringLiteral("expect button 1; down; expect button 2; activate; expect title 2; expect button 2")});
        EXPECT_EQ(onFourThree.status, 0) << onFourThree.err << onFourThree.out;
        // The wide disc must switch to the letterbox stream and group on a 4:3 set, while the 4:3
        // disc stays with its first ones. The walk above is the same for both, so the links work
        // in either group.
        EXPECT_NE(onFourThree.out.find(c.wide ? "letterbox: stream 1, group 2" : ": stream 0, group 1"),
                  std::string::npos)
            << onFourThree.out;

        // The letterbox stream: every button at three quarters of the height, centred.
        const std::string letterbox = readText(out / "kit/page1-spumux-letterbox.xml");
        // A 4:3 page has no second description, and the test expects an empty text for it.
        EXPECT_EQ(letterbox.empty(), !c.wide);
        EXPECT_EQ(fs::exists(out / "screens/page1-letterbox-select.png"), c.wide);
        const QImage screen(q(out / "screens/page1-select.png"));
        // Wide previews have display proportions: 576 * 16 / 9 is 1024, and 480 * 16 / 9 is 853.3,
        // for which 854 is expected. The letterbox preview shows a 4:3 set instead, 640 x 480 or
        // 768 x 576.
        EXPECT_EQ(screen.size(), c.wide ? QSize(c.pal ? 1024 : 854, height) : QSize(720, height));
        if (c.wide) {
            EXPECT_EQ(QImage(q(out / "screens/page1-letterbox-select.png")).size(), QSize(4 * height / 3, height));
            MenuDesign design;
            MenuDescriptionError error;
            ASSERT_TRUE(readMenuDescriptionFile(out / "page1/GP1.txt", design, &error)) << error.text();
            const Rect16 r = design.buttonRegions.rects[0];
            // The same rounding as for the group on the disc, here applied to button 1 of the
            // page's own description, so the kit's file and the finished disc are checked by one
            // rule.
            const int top = height / 8 + (3 * r.top + 3) / 4;
            EXPECT_NE(letterbox.find("y0=\"" + std::to_string(top) + "\""), std::string::npos) << letterbox;
            EXPECT_NE(letterbox.find("format=\"" + std::string(c.pal ? "PAL" : "NTSC") + "\""), std::string::npos);
        }
    }
}

// A film at the other standard's rate is converted, with a warning; 16:9 and 4:3 films on one
// disc go into two title sets, each shown in its own shape, and both play from the menus; the
// 16:9 one, in title set 2, is started at a chapter through the disc's first menu.
TEST_F(DvdCommand, FilmsOfTheOtherRateAndOfBothShapes)
{
    const fs::path wide = path("wide.mp4");
    const fs::path narrow = path("narrow.mp4");
    // The page is NTSC 4:3. This film differs from it in both rate and shape, the other in
    // neither, so the warning and the second title set can be traced to this one alone.
    ASSERT_EQ(makeFilm(wide, QStringLiteral("color=c=0x20C040:size=1280x720:rate=25:duration=3")).status, 0);
    ASSERT_EQ(makeFilm(narrow, QStringLiteral("color=c=0x2040C0:size=640x480:rate=30000/1001:duration=1")).status, 0);
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), design(menuFixture()), q(out),
                                    QStringLiteral("--title=1:1=") + q(narrow),
                                    QStringLiteral("--title=1:2=") + q(wide) + QStringLiteral("@1.5")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The message has to name the film's rate, the standard it belongs to and the rate it is
    // converted to. The build still succeeds, as the film can be played.
    EXPECT_NE(run.err.find("runs at 25/1 frames per second, a PAL rate; the NTSC disc plays it converted to 29.97"),
              std::string::npos)
        << run.err;
    // Title set 1 holds the film in the menus' shape and title set 2 the other one. A title set
    // has one aspect for its titles, so films of two shapes cannot share one.
    EXPECT_EQ(probeVideo(out / "VIDEO_TS/VTS_01_1.VOB").value(QStringLiteral("display_aspect_ratio")).toString(),
              QStringLiteral("4:3"));
    EXPECT_EQ(probeVideo(out / "VIDEO_TS/VTS_02_1.VOB").value(QStringLiteral("display_aspect_ratio")).toString(),
              QStringLiteral("16:9"));
    // The last two: the remote's menu key in a title of either title set leads back to its button.
    const QJsonObject report = check(out, {QStringLiteral("expect button 1; activate; expect title 1; expect button 1; "
                                                          "down; activate; expect title 2; expect chapter 2; "
                                                          "expect page 1; expect button 2; "
                                                          "up; activate; expect title 1"),
                                           QStringLiteral("down; activate then menu; expect title 2; "
                                                          "expect page 1; expect button 2"),
                                           QStringLiteral("activate then menu; expect title 1; expect button 1")});
    expectPlaysPass(report);
    EXPECT_EQ(report.value(QStringLiteral("titles")).toInt(), 2);
    // The start given with `@1.5` makes a chapter, and the beginning of the film is always the
    // first. Button 2 therefore starts at chapter 2, which the walk above expects as well.
    expectChapterStarts(report, 2, {0, 1500});
    // The menus that only pass the player on (the video manager's, title set 2's) have no
    // video, and are listed so.
    std::vector<std::string> withoutVideo;
    for (const QJsonValue& value : report.value(QStringLiteral("domains")).toArray()) {
        if (!value.toObject().value(QStringLiteral("video")).toBool()) {
            withoutVideo.push_back(value.toObject().value(QStringLiteral("name")).toString().toStdString());
        }
    }
    // The order is part of the check: the video manager comes before the title sets.
    EXPECT_EQ(withoutVideo, (std::vector<std::string>{"video manager menus", "titleset 2 menus"}));
}

// A disc of two title sets, NTSC and PAL: the video manager and the title set whose menus only
// pass the player on have no menu video, and kestrel-dvdcheck says so in its JSON and in its
// text listing, where no standard, size or shape is made up for them.
TEST_F(DvdCommand, DomainsWithoutMenuVideoAreListedSo)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Each film has the rate of its disc and the shape the menus do not have, so it lands in title
    // set 2. The other buttons' placeholders stay with the menus in title set 1.
    const struct {
        const char* name;
        QString page;
        QString film;   // in the other shape than the menus', so that it has a title set of its own
    } cases[] = {
        {"NTSC", design(menuFixture()), QStringLiteral("color=c=0x20C040:size=1280x720:rate=30000/1001:duration=1")},
        {"PAL", q(fs::path(source) / "examples/sample-menu-pal-wide.psd"),
         QStringLiteral("color=c=0x2040C0:size=640x480:rate=25:duration=1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path film = path(std::string(c.name) + ".mp4");
        ASSERT_EQ(makeFilm(film, c.film).status, 0);
        const fs::path out = path(c.name);
        const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), c.page, q(out),
                                        QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> withoutVideo;
        for (const QJsonValue& value : check(out, {}).value(QStringLiteral("domains")).toArray()) {
            const QJsonObject domain = value.toObject();
            if (!domain.value(QStringLiteral("video")).toBool()) {
                withoutVideo.push_back(domain.value(QStringLiteral("name")).toString().toStdString());
            }
        }
        EXPECT_EQ(withoutVideo, (std::vector<std::string>{"video manager menus", "titleset 2 menus"}));
        // Given a disc and nothing else, the checker prints its listing. The newlines at both ends
        // of the expected texts make sure that the whole line is matched, with no size or shape
        // added after it.
        const ProgramRun listing = runProgram(QStringLiteral("kestrel-dvdcheck"), {q(out)});
        EXPECT_EQ(listing.status, 0) << listing.err;
        for (const char* line : {"\nvideo manager menus: no menu video\n", "\ntitleset 2 menus: no menu video\n"}) {
            EXPECT_NE(listing.out.find(line), std::string::npos) << listing.out;
        }
    }
}

// Takes a kit through three runs of its script: the first makes the disc, the second puts the old
// disc aside, and the third refuses to go on. The state on disk after each run is what the next
// one starts from.
TEST_F(DvdCommand, TheKitsBuildScriptMakesTheDisc)
{
    const fs::path out = path("kit out");
    const ProgramRun kit = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"),
                             design(menuFixture()), q(out), QStringLiteral("--placeholder-titles")});
    ASSERT_EQ(kit.status, 0) << kit.err;
    // The script is handed to the shell by its full path, from whatever folder the test runs in.
    // It has to find the kit by itself, since its own messages speak of `../VIDEO_TS`.
    const ProgramRun build = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit/build.sh")});
    ASSERT_EQ(build.status, 0) << build.err;
    // Button 3 is the one for the next page. The disc has a single page, so it leads back to page
    // 1 with button 1 selected.
    const QJsonObject report = check(out, {QStringLiteral("select 2; activate; expect title 2; expect button 2; "
                                                          "select 3; activate; expect page 1; expect button 1")});
    expectPlaysPass(report);
    EXPECT_EQ(report.value(QStringLiteral("titles")).toInt(), 2);

    // Run again, the script removes nothing: the previous disc, with what the user put into
    // it, goes aside, and the run after that stops while it is still there.
    std::ofstream(out / "VIDEO_TS/notes.txt") << "the user's";
    // The disc of the first run is in place and no `VIDEO_TS.old` exists yet, so it can be
    // renamed. The note written just before travels with the folder and proves that it was moved
    // and not made anew.
    const ProgramRun again = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit/build.sh")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("build.sh: the previous ../VIDEO_TS is now ../VIDEO_TS.old; remove it once the new disc plays"), std::string::npos)
        << again.err;
    EXPECT_EQ(readText(out / "VIDEO_TS.old/notes.txt"), "the user's");
    EXPECT_TRUE(fs::is_regular_file(out / "VIDEO_TS/VIDEO_TS.IFO"));
    const ProgramRun third = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit/build.sh")});
    // With both folders present the script has nowhere to put the current disc. Overwriting
    // `VIDEO_TS.old` would destroy the user's note, so it has to stop before it touches either
    // folder, as the two checks at the end confirm.
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.err.find("build.sh: ../VIDEO_TS.old is in the way of the previous disc"), std::string::npos)
        << third.err;
    EXPECT_EQ(readText(out / "VIDEO_TS.old/notes.txt"), "the user's");
    EXPECT_TRUE(fs::is_regular_file(out / "VIDEO_TS/VIDEO_TS.IFO"));
}

// Every file of a disc and its image, by content: what "left as it was" is compared with.
TEST_F(DvdCommand, AFailedRebuildLeavesThePreviousDiscAndImageAsTheyWere)
{
    const fs::path out = path("out");
    // The image lies inside OUTDIR, next to the disc, so a rebuild that cleared the folder would
    // take the image with it.
    const fs::path iso = out / "disc.iso";
    const QString menu = design(menuFixture());
    ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), QStringLiteral("--placeholder-titles"),
                       QStringLiteral("--iso"), q(iso)}).status, 0);
    const std::map<std::string, std::string> before = discContents(out, iso);
    // Makes sure that the snapshot really holds a disc. Two empty snapshots would compare equal
    // and prove nothing.
    ASSERT_TRUE(before.count("VIDEO_TS/VIDEO_TS.IFO"));

    struct Case {
        const char* failing;
        const char* expected;
    };
    // The two tools fail at different stages. When dvdauthor fails there is no new disc. When
    // genisoimage fails the new disc is already authored, and it must still not replace the old
    // one, or disc and image would no longer belong together.
    for (const Case& c : {Case{"dvdauthor", "authoring the disc: dvdauthor failed with exit status 3"},
                          Case{"genisoimage", "genisoimage failed with exit status 3"}}) {
        SCOPED_TRACE(c.failing);
        const fs::path bin = toolsWithAFailing(path(std::string("bin-") + c.failing), c.failing);
        const ProgramRun run = kestrel({QStringLiteral("dvd"), menu, q(out), QStringLiteral("--placeholder-titles"),
                                        QStringLiteral("--iso"), q(iso)}, q(bin));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // The tool's own words are passed on, indented by four spaces below Kestrel's message, so
        // the user sees the cause and not just the exit status.
        EXPECT_NE(run.err.find("    ERR: out of disc space"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the build failed: the previous disc in " + out.string() + " is left as it was"),
                  std::string::npos) << run.err;
        // The snapshot is compared after each case, so the second failure is judged against the
        // original disc as well. The plain comparison keeps whole video files out of the test's
        // output.
        EXPECT_TRUE(discContents(out, iso) == before) << "the previous disc, image or kit changed";
        EXPECT_EQ(leftovers(out), std::vector<std::string>{});
    }
}

// An exit status of 0 is not proof that a tool did its work. Here spumux claims success without
// adding the buttons, and the build has to notice that from what the tool reports.
TEST_F(DvdCommand, AToolThatFailsLeavesNoDiscThatLooksComplete)
{
    const fs::path out = path("out");
    const QString menu = design(menuFixture());
    ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), QStringLiteral("--placeholder-titles")}).status, 0);
    ASSERT_TRUE(fs::exists(out / "VIDEO_TS/VIDEO_TS.IFO"));
    const std::string ifo = readText(out / "VIDEO_TS/VIDEO_TS.IFO");

    // The real tools, but a spumux that skips the subpicture and still reports success.
    const fs::path bin = path("bin");
    fs::create_directories(bin);
    // The private `bin` folder becomes the whole PATH, so the real tools have to be linked into
    // it. genisoimage is not needed, as no image is asked for.
    for (const char* tool : {"ffmpeg", "ffprobe", "dvdauthor"}) {
        fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
    }
    {
        // The block closes the file before it is run. Linux refuses to execute a file that is
        // still open for writing, and the text might not have been written out yet.
        std::ofstream fake(bin / "spumux");
        // The script reads its whole input before it ends, so the program feeding it does not fail
        // on a closed pipe. The build then fails for the reason under test.
        fake << "#!/bin/sh\ncat > /dev/null\necho 'INFO: 0 subtitles added, 1 subtitles skipped, stream: 32' >&2\nexit 0\n";
    }
    fs::permissions(bin / "spumux", fs::perms::owner_all);
    const ProgramRun run = kestrel({QStringLiteral("dvd"), menu, q(out), QStringLiteral("--placeholder-titles")}, q(bin));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("adding the subpicture and buttons of page 1: spumux reported success but did not write "
                           "\"INFO: 1 subtitles added\""),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("    INFO: 0 subtitles added, 1 subtitles skipped, stream: 32"), std::string::npos) << run.err;
    // The disc of the first run stays, and nothing half-built took its place.
    EXPECT_EQ(readText(out / "VIDEO_TS/VIDEO_TS.IFO"), ifo);
    EXPECT_FALSE(fs::exists(out / "kit/disc-partial"));
    // The kit itself remains after the failure, unlike the unfinished disc.
    EXPECT_TRUE(fs::exists(out / "kit/build.sh"));
}

// Buttons that name the same film share one title, and each start time becomes a chapter of it.
// The test follows this from the files of the kit, through the description for dvdauthor, to the
// chapters found on the finished disc.
TEST_F(DvdCommand, OneFilmSharedByThreeButtonsIsOneTitleWithChapters)
{
    // A five-second film; buttons 2 and 3 start at chapters, --chapters adds one more point.
    const fs::path film = path("holiday film.mp4");
    const ProgramRun make = runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                                       {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=5"), q(film)});
    ASSERT_EQ(make.status, 0) << make.err;
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString example = q(fs::path(source) / "examples/sample-menu.psd");
    const fs::path out = path("out");
    // The points come from three options in three notations: 1.5 and 0:03 as button starts and 1
    // from --chapters. Sorted, with the beginning added, they are 0, 1, 1.5 and 3 s, so button 1
    // starts at chapter 1, button 2 at chapter 3 and button 3 at chapter 4. No button starts at
    // chapter 2.
    const ProgramRun run = kestrel({QStringLiteral("dvd"), example, q(out), QStringLiteral("--placeholder-titles"),
                                    QStringLiteral("--title=1:1=") + q(film),
                                    QStringLiteral("--title=1:2=") + q(film) + QStringLiteral("@1.5"),
                                    QStringLiteral("--title=1:3=") + q(film) + QStringLiteral("@0:03"),
                                    QStringLiteral("--chapters=") + q(film) + QStringLiteral("=1")});
    ASSERT_EQ(run.status, 0) << run.err;

    // One conversion of the film, and a placeholder for button 4.
    std::set<std::string> videos;
    for (const fs::directory_entry& entry : fs::directory_iterator(out / "kit")) {
        const std::string name = entry.path().filename().string();
        // `rfind` with position 0 can match at the very start alone, which makes this a test for
        // the prefix.
        if (name.rfind("title-", 0) == 0) {
            videos.insert(name);
        }
    }
    // The shared conversion carries the name of button 1, the first that uses the film. Files for
    // buttons 2 and 3 would mean that it had been converted again.
    EXPECT_EQ(videos, (std::set<std::string>{"title-p1-b1.mpg", "title-p1-b4.mpg"}));
    EXPECT_NE(readText(out / "kit/dvdauthor.xml").find("chapters=\"0:00,0:01,0:01.500,0:03\""), std::string::npos);
    // Each button still has its own thumbnail, although the film is shared.
    for (const char* thumbnail : {"thumbnail-p1-b1.png", "thumbnail-p1-b2.png", "thumbnail-p1-b3.png"}) {
        EXPECT_TRUE(fs::exists(out / "kit" / thumbnail)) << thumbnail;
    }

    // Each button plays the one film from its chapter, to the end, and comes back to itself.
    const QJsonObject report =
        check(out, {QStringLiteral("select 2; activate; expect title 1; expect chapter 3; expect page 1; expect button 2"),
                    QStringLiteral("select 3; activate; expect title 1; expect chapter 4; expect page 1; expect button 3"),
                    QStringLiteral("activate; expect title 1; expect chapter 1; expect button 1"),
                    QStringLiteral("select 4; activate; expect title 2; expect button 4")});
    // The film counts as one title and the placeholder of button 4 as the second, which is why
    // button 4 plays title 2.
    EXPECT_EQ(report.value(QStringLiteral("titles")).toInt(), 2);
    expectPlaysPass(report);
    // The disc's own chapter marks, within a frame of the points asked for.
    expectChapterStarts(report, 1, {0, 1000, 1500, 3000});

    // Without --list, a play prints only its steps; an unknown step is a usage error.
    const ProgramRun steps = runProgram(QStringLiteral("kestrel-dvdcheck"),
                                        {q(out), QStringLiteral("--play"), QStringLiteral("select 3; activate; expect chapter 4")});
    EXPECT_EQ(steps.status, 0) << steps.out << steps.err;
    EXPECT_EQ(steps.out.find("menu pages"), std::string::npos) << steps.out;
    EXPECT_NE(steps.out.find("expect chapter 4: ok"), std::string::npos) << steps.out;
    const ProgramRun listed = runProgram(QStringLiteral("kestrel-dvdcheck"),
                                         {q(out), QStringLiteral("--list"), QStringLiteral("--play"), QStringLiteral("activate")});
    EXPECT_NE(listed.out.find("menu pages"), std::string::npos) << listed.out;
    const ProgramRun unknown = runProgram(QStringLiteral("kestrel-dvdcheck"),
                                          {q(out), QStringLiteral("--play"), QStringLiteral("activate; jump 3")});
    // A step that is not known makes the whole play a usage error, although the step before it is
    // a valid one.
    EXPECT_EQ(unknown.status, 64);
    EXPECT_NE(unknown.err.find("'jump 3' is not a step"), std::string::npos) << unknown.err;
}

TEST_F(DvdCommand, FilmAndChapterLimitsAreUsageErrorsWithTheNumbers)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString example = q(fs::path(source) / "examples/sample-menu.psd");
    QString points;
    // The 99 points do not include the beginning, which is a chapter too. Together they make 100,
    // exactly one more than a title may have.
    for (int second = 1; second <= 99; ++second) {
        points += (points.isEmpty() ? "" : ",") + QString::number(second);
    }
    // The film is never created. A missing film ends with status 2 elsewhere, so the 64 expected
    // here also shows that the limit is checked before the file is looked for.
    const fs::path film = path("film.mp4");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), example, q(path("out")), QStringLiteral("--placeholder-titles"),
                                    QStringLiteral("--title=1:1=") + q(film), QStringLiteral("--chapters=") + q(film) +
                                    QStringLiteral("=") + points});
    EXPECT_EQ(run.status, 64) << run.err;
    EXPECT_NE(run.err.find("100 chapters"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("at most 99"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(path("out")));
}

// A build with fewer pages has to take away the files of the page that is gone, but not what the
// user has put beside them. The first run makes three pages and the second two, in the same
// OUTDIR.
TEST_F(DvdCommand, ARebuildRemovesOnlyItsOwnFilesThatItNoLongerWrites)
{
    const fs::path out = path("out");
    const QString menu = design(menuFixture());
    // The image's folder does not exist yet: it is made, as OUTDIR is.
    const fs::path iso = path("images/new/disc.iso");
    const ProgramRun first = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, menu, menu, q(out),
                                      QStringLiteral("--placeholder-titles"), QStringLiteral("--iso"), q(iso)});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::is_regular_file(iso));
    ASSERT_TRUE(fs::exists(out / "page3/GP1.txt"));
    // The user's own files: beside the disc, and inside a folder of Kestrel's.
    std::ofstream(out / "notes.txt") << "mine";
    std::ofstream(out / "page3/mine.txt") << "mine too";
    // This name looks just like one of Kestrel's files for page 3. Deleting by pattern would take
    // it too, so a rebuild has to go by what it wrote itself.
    std::ofstream(out / "kit/page3-mine.txt") << "and this";

    const ProgramRun second = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, menu, q(out),
                                       QStringLiteral("--placeholder-titles")});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(fs::exists(out / "page2/GP1.txt"));
    // The file of the dropped page is gone although its folder has to stay, because the user's
    // `mine.txt` is still in it.
    EXPECT_FALSE(fs::exists(out / "page3/GP1.txt"));
    for (const fs::path& folder : {out / "kit", out / "screens", out / "logs"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // No file with `page3` in its name may be left in the three folders, apart from the
            // user's own.
            EXPECT_TRUE(name.find("page3") == std::string::npos || name == "page3-mine.txt") << entry.path();
        }
    }
    EXPECT_EQ(readText(out / "notes.txt"), "mine");
    EXPECT_EQ(readText(out / "page3/mine.txt"), "mine too");
    EXPECT_EQ(readText(out / "kit/page3-mine.txt"), "and this");
    EXPECT_TRUE(fs::is_regular_file(out / "VIDEO_TS/VIDEO_TS.IFO"));
}

// Stops a rebuild in the middle of a conversion with each of three signals. The earlier disc,
// image and kit have to be unchanged afterwards, and no tool may go on running. The three cases
// work on the same folder, so each also shows that the one before left it usable.
TEST_F(DvdCommand, AStopSignalEndsEveryToolAndKeepsThePreviousDisc)
{
    // A film long enough that the signal comes during its conversion.
    const fs::path film = path("long-film.mp4");
    const ProgramRun make = runProgram(QStringLiteral("/usr/bin/ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=30:duration=240"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("10"), q(film)});
    ASSERT_EQ(make.status, 0) << make.err;
    const fs::path out = path("out");
    const fs::path iso = out / "disc.iso";
    const QString menu = design(menuFixture());
    // The disc to be kept is made with placeholders alone, which is quick; the long film appears
    // only in the rebuilds that are stopped.
    ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), QStringLiteral("--placeholder-titles"),
                       QStringLiteral("--iso"), q(iso)}).status, 0);
    const std::map<std::string, std::string> before = discContents(out, iso);

    // The expected status is 128 plus the number of the signal, as shells report it: SIGINT is 2
    // and gives 130, SIGTERM 15 and 143, SIGHUP 1 and 129.
    struct Case {
        int signal;
        int status;
        const char* name;
    };
    for (const Case& c : {Case{SIGINT, 130, "SIGINT"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        testing::RunOptions options;
        options.timeout = std::chrono::seconds(300);
        // Once the conversion has reported progress past its start.
        options.signalWhen = [&c](const ProgramRun& soFar) {
            // The first digit may not be 0, so `0 %` does not match and ffmpeg is at work when the
            // signal is sent. Returning 0 means that no signal is due yet. The count is `1 of 1`
            // because the placeholder of button 2 is not a film to convert.
            static const std::regex kUnderWay("title 1 of 1, [1-9][0-9]* %");
            return std::regex_search(soFar.err, kUnderWay) ? c.signal : 0;
        };
        const ProgramRun run = testing::runProgram(
            testing::builtProgram(),
            {QStringLiteral("dvd"), menu, q(out), QStringLiteral("--placeholder-titles"), QStringLiteral("--title"),
             QStringLiteral("1:1=") + q(film), QStringLiteral("--iso"), q(iso)},
            options);
        // If the conversion had ended before the signal was sent, the checks below would be
        // looking at a finished build, so the test stops here in that case.
        ASSERT_EQ(run.sentSignal, c.signal) << run.err;
        // The program has to catch the signal, clean up and exit by itself with the status. Being
        // killed by the signal would leave its tools and partial files behind.
        EXPECT_TRUE(run.exited) << testing::describe(run);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(std::string("stopped by ") + c.name + ": the previous disc in " + out.string() +
                               " is left as it was"),
                  std::string::npos) << run.err;
        // No tool of the build is left: none names the film or works in the kit.
        EXPECT_EQ(processesNaming(film.string()), std::vector<std::string>{});
        // Nothing half-written: no conversion, no partial disc or image, no staged part; the
        // previous kit (its placeholder title among it) as it was.
        EXPECT_EQ(leftovers(out), std::vector<std::string>{});
        EXPECT_TRUE(discContents(out, iso) == before) << "the previous disc, image or kit changed";
    }
}

}  // namespace
}  // namespace kestrel
