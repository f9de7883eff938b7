// Menus that sound and behave like a finished disc, through the real program and tools, played
// by kestrel-dvdcheck (libdvdnav): a page with music that repeats and keeps its highlight, Play
// All, an opening film, chapters every so long; and the inputs that cannot make them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dvd/disc_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;
using testing::menuFixture;

using DvdMenus = DvdTest;

QString example()
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    return source == nullptr ? QString() : q(fs::path(source) / "examples/sample-menu.psd");
}

// `seconds` of a tone as FLAC.
ProgramRun makeSound(const fs::path& file, double seconds)
{
    return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=330:duration=%1").arg(seconds), QStringLiteral("-ac"),
                   QStringLiteral("2"), q(file)});
}

// The title's chapters as kestrel-dvdcheck lists them.
int chaptersOf(const QJsonObject& report, int title)
{
    const QJsonArray titles = report.value(QStringLiteral("titleList")).toArray();
    return titles.at(title - 1).toObject().value(QStringLiteral("chapterStartsMs")).toArray().size();
}

// A page with ten seconds of sound lasts about ten seconds and repeats at once, with no still
// and its buttons at every moment (no pause in the disc's own time); after two repeats the
// button chosen before the first is still highlighted, and activating it plays its title. As
// NTSC 4:3, and as PAL 16:9 on a 4:3 set (the letterbox view).
TEST_F(DvdMenus, APageWithSoundRepeatsAndKeepsItsHighlight)
{
    ASSERT_EQ(makeSound(path("theme.flac"), 10).status, 0);
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const struct {
        const char* name;
        QString design;
        QString display;
    } cases[] = {
        {"NTSC 4:3", design(menuFixture()), QString()},
        {"PAL 16:9", q(fs::path(source) / "examples/sample-menu-pal-wide.psd"), QStringLiteral("4:3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = path(std::string("out ") + c.name);
        const ProgramRun run =
            kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), c.design, q(out), QStringLiteral("--placeholder-titles"),
                     QStringLiteral("--menu-audio=1=") + q(path("theme.flac"))});
        ASSERT_EQ(run.status, 0) << run.err;

        QStringList arguments = {q(out), QStringLiteral("--json"), QStringLiteral("--play"),
                                 QStringLiteral("expect menu; select 2; wait 25; expect menu; expect repeats 2; "
                                                "expect pause 0; expect page 1; expect button 2; activate; "
                                                "expect title 2; expect button 2")};
        if (!c.display.isEmpty()) {
            arguments << QStringLiteral("--display") << c.display;
        }
        const ProgramRun checked = runProgram(QStringLiteral("kestrel-dvdcheck"), arguments);
        EXPECT_EQ(checked.status, 0) << checked.out;
        const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(checked.out)).object();
        expectPlaysPass(report);
        const QJsonObject page = report.value(QStringLiteral("pages")).toArray().first().toObject();
        EXPECT_NEAR(page.value(QStringLiteral("lengthMs")).toDouble(), 10000, 200);
        EXPECT_EQ(page.value(QStringLiteral("ends")).toString(), QStringLiteral("repeats"));
        EXPECT_EQ(page.value(QStringLiteral("stillSeconds")).toInt(), 0);
    }
}

// The kit of a page with ten seconds of sound makes a page of ten seconds: Kestrel reads the
// sound's length with --kit-only too, and where ffprobe is not there the kit lets the sound end
// the page's video.
TEST_F(DvdMenus, TheKitOfAPageWithSoundLastsAsLongAsTheSound)
{
    ASSERT_EQ(makeSound(path("theme.flac"), 10).status, 0);
    const fs::path bin = path("bin");
    fs::create_directories(bin);
    for (const char* tool : {"ffmpeg", "spumux", "dvdauthor"}) {
        fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
    }
    const struct {
        const char* name;
        QString path;        // for kestrel; "" the usual
        std::string words;   // in the menu's call of build.sh
    } cases[] = {
        {"with ffprobe", QString(), "-af apad -t 10.000 "},
        {"without ffprobe", q(bin), "-shortest -t 120.000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = path(std::string("out ") + c.name);
        const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                        QStringLiteral("--placeholder-titles"), QStringLiteral("--kit-only"),
                                        QStringLiteral("--menu-audio=1=") + q(path("theme.flac"))},
                                       c.path);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readText(out / "kit" / "build.sh").find(c.words), std::string::npos) << readText(out / "kit" / "build.sh");
        const ProgramRun script = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit" / "build.sh")});
        ASSERT_EQ(script.status, 0) << script.err;
        const QJsonObject report = check(out, {QStringLiteral("wait 25; expect repeats 2; expect pause 0")});
        expectPlaysPass(report);
        const QJsonObject page = report.value(QStringLiteral("pages")).toArray().first().toObject();
        EXPECT_NEAR(page.value(QStringLiteral("lengthMs")).toDouble(), 10000, 200);
    }
}

// Play All on a page of three films plays titles 1, 2 and 3 in that order and returns to its
// own button; the 16:9 film is in a title set of its own, so the run leaves title set 1 and
// comes back to it. The opening film plays first; the menu key skips it, and so does the title
// key, and at its end page 1 shows. A film of two and a half minutes with a chapter every
// minute has three.
TEST_F(DvdMenus, PlayAllAndTheOpeningFilm)
{
    const QString menu = example();
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_EQ(makeFilm(path("long.mp4"), QStringLiteral("testsrc=size=160x120:rate=30000/1001:duration=150")).status, 0);
    ASSERT_EQ(makeFilm(path("wide.mp4"), QStringLiteral("testsrc=size=320x180:rate=30000/1001:duration=2")).status, 0);
    ASSERT_EQ(makeFilm(path("short.mp4"), QStringLiteral("testsrc=size=160x120:rate=30000/1001:duration=2")).status, 0);
    ASSERT_EQ(makeFilm(path("logo.mp4"), QStringLiteral("testsrc2=size=160x120:rate=30000/1001:duration=3")).status, 0);
    const fs::path out = path("out");
    const ProgramRun run = kestrel(
        {QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), QStringLiteral("--title=1:1=") + q(path("long.mp4")),
         QStringLiteral("--title=1:2=") + q(path("wide.mp4")), QStringLiteral("--title=1:3=") + q(path("short.mp4")),
         QStringLiteral("--play-all=1:4"), QStringLiteral("--intro=") + q(path("logo.mp4")),
         QStringLiteral("--chapters=") + q(path("long.mp4")) + QStringLiteral("=every:1:00")});
    ASSERT_EQ(run.status, 0) << run.err;

    // The disc numbers its titles as players count them, title set by title set: the 4:3 films
    // of buttons 1 and 3 are titles 1 and 2, the opening film 3, and the 16:9 film of button 2,
    // in title set 2, is title 4.
    const QJsonObject report = check(
        out, {QStringLiteral("expect playing; expect title 3; menu; expect menu; expect page 1; expect button 1; "
                             "select 4; activate; expect titles 1 4 2; expect page 1; expect button 4; "
                             "select 3; activate; expect titles 2; expect button 3"),
              QStringLiteral("wait 10; expect menu; expect page 1; expect button 1"),
              QStringLiteral("title; expect menu; expect page 1")});
    expectPlaysPass(report);
    EXPECT_EQ(chaptersOf(report, 1), 3) << "0:00, 1:00 and 2:00";
}

// What cannot make such a disc is refused before anything is written: sound that cannot be
// read (exit status 2, naming the file), a page or button that is not there and Play All on a
// button that also plays a title (64).
TEST_F(DvdMenus, InputsThatCannotMakeTheMenus)
{
    std::ofstream(path("notes.txt")) << "not sound";
    ASSERT_EQ(makeFilm(path("silent.mp4"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1")).status, 0);
    ASSERT_EQ(makeSound(path("theme.flac"), 2).status, 0);
    const QString menu = design(menuFixture());
    struct Case {
        const char* what;
        QStringList options;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"sound that cannot be read", {QStringLiteral("--menu-audio=1=") + q(path("notes.txt"))}, 2,
         "--menu-audio 1=" + path("notes.txt").string() + ": " + path("notes.txt").string() + ": ffprobe cannot read it"},
        {"a film without sound", {QStringLiteral("--menu-audio=all=") + q(path("silent.mp4"))}, 2,
         path("silent.mp4").string() + ": it has no sound"},
        {"no such sound file", {QStringLiteral("--menu-audio=1=") + q(path("none.flac"))}, 2,
         path("none.flac").string() + ": no such file"},
        {"an opening film that is sound", {QStringLiteral("--intro=") + q(path("theme.flac"))}, 2,
         "--intro " + path("theme.flac").string() + ": " + path("theme.flac").string() + ": it has no video"},
        {"a page that is not there", {QStringLiteral("--menu-audio=2=") + q(path("theme.flac"))}, 64,
         "--menu-audio 2=" + path("theme.flac").string() + ": there is 1 page"},
        {"a button that is not there", {QStringLiteral("--play-all=1:3")}, 64, "--play-all 1:3: page 1 has no button 3"},
        {"a button with a title", {QStringLiteral("--play-all=1:1"), QStringLiteral("--title=1:1=") + q(path("silent.mp4"))},
         64, "page 1 button 1 plays every title (--play-all 1:1); give it one or the other"},
        {"not a page and button", {QStringLiteral("--play-all=first")}, 64,
         "--play-all: 'first' is not of the form PAGE:BUTTON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = kestrel(QStringList{QStringLiteral("dvd"), menu, q(path("out")),
                                                   QStringLiteral("--placeholder-titles")} +
                                       c.options);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

}  // namespace
}  // namespace kestrel
