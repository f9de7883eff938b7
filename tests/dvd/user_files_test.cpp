// What `kestrel dvd` may do to the files it finds, through the real program and tools: it writes
// only files of its own, never through a link or into a film it reads; it removes only what it
// wrote and nobody changed since; a full disk, a stop signal or a kill leaves nothing
// half-written and no tool running; films that are not what they say are refused.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "dvd/build_folder.h"
#include "dvd/disc_author.h"
#include "dvd/output_record.h"
#include "tests/dvd/disc_test_support.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;
using testing::menuFixture;

const QString kPlaceholders = QStringLiteral("--placeholder-titles");

QString option(const char* name, const fs::path& value) { return QString::fromLatin1(name) + q(value); }

// Waits (at most ten seconds) until no process names `text`; what is left then.
std::vector<std::string> processesLeftNaming(const std::string& text)
{
    std::vector<std::string> left = processesNaming(text);
    for (int i = 0; i < 100 && !left.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = processesNaming(text);
    }
    return left;
}

// A second of NTSC DVD video with its navigation packets: used on the disc as it is.
void makeDvdReadyFilm(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    const ProgramRun made = ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=720x480:rate=30000/1001:duration=1"),
                                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("anullsrc=channel_layout=stereo:sample_rate=48000"),
                                    QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-target"),
                                    QStringLiteral("ntsc-dvd"), QStringLiteral("-aspect"), QStringLiteral("4:3"), q(file)});
    ASSERT_EQ(made.status, 0) << made.err;
}

// A build in this process, whose report runs `hook` once, at the first progress line that
// holds `at`; `stop` set by the hook stops the build as a window's Stop does.
class HookedReport : public dvd::DvdReport {
public:
    HookedReport(std::string at, std::function<void(HookedReport&)> hook) : at_(std::move(at)), hook_(std::move(hook)) {}
    void progress(const std::string& line) override
    {
        if (!done_ && line.find(at_) != std::string::npos) {
            done_ = true;
            hook_(*this);
        }
    }
    void problem(const std::string& line) override { problems += line + "\n"; }
    bool stopRequested() override { return stop; }

    bool stop = false;
    bool reached() const { return done_; }
    std::string problems;

private:
    std::string at_;
    std::function<void(HookedReport&)> hook_;
    bool done_ = false;
};

// OUTDIR as a kill at this moment would leave it: every file a hard link of the one there (the
// same inode, size and time), the folders made anew.
void snapshot(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_symlink()) {
            fs::copy_symlink(entry.path(), target);
        } else if (entry.is_directory()) {
            fs::create_directories(target);
        } else {
            fs::create_hard_link(entry.path(), target);
        }
    }
}

using DvdUserFiles = DvdTest;

// A film used as it is stays the user's: no rebuild writes into it, whatever its button plays
// next, and a link to it that an earlier build left in the kit is replaced, not written through.
TEST_F(DvdUserFiles, TheUsersFilmIsNeverWritten)
{
    const fs::path ready = path("films/ready.mpg");
    makeDvdReadyFilm(ready);
    const std::string original = readText(ready);
    const fs::path other = path("films/other.mp4");
    ASSERT_EQ(makeFilm(other, QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=2")).status, 0);
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const ProgramRun first = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders,
                                      option("--title=1:1=", ready)});
    ASSERT_EQ(first.status, 0) << first.err;

    struct Case {
        const char* what;
        QStringList options;
        bool linkLeftByAnEarlierBuild;
        int status;
    };
    // A record of names alone, as earlier builds wrote, tells nothing of who wrote each file:
    // the build writes none of them and names them.
    const Case cases[] = {
        {"placeholders only", {}, false, 0},
        {"another film on its button", {option("--title=1:1=", other)}, false, 0},
        {"chapters for it, so that it is converted", {option("--title=1:1=", ready), option("--chapters=", ready) + "=0.6"}, false, 0},
        {"as it is again", {option("--title=1:1=", ready)}, false, 0},
        {"a link to it in the kit, from an earlier build", {}, true, 1},
        {"a link to it in the kit, and another film", {option("--title=1:1=", other)}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linkLeftByAnEarlierBuild) {
            // An earlier Kestrel linked the film into the kit and recorded the names of its
            // files alone.
            fs::remove(out / "kit/title-p1-b1.mpg");
            fs::create_symlink(ready, out / "kit/title-p1-b1.mpg");
            std::ofstream record(out / dvd::kOutputRecordName, std::ios::trunc);
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
                if (!entry.is_directory() && entry.path().filename() != dvd::kOutputRecordName) {
                    record << entry.path().lexically_relative(out).string() << "\n";
                }
            }
        }
        const ProgramRun run = kestrel(QStringList{QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders} + c.options);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find((out / "kit/build.sh").string()), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("an older Kestrel's, which names the files alone"), std::string::npos) << run.err;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ready)));
        EXPECT_TRUE(readText(ready) == original) << "the film changed";
        EXPECT_TRUE(fs::is_regular_file(out / "VIDEO_TS/VIDEO_TS.IFO"));
    }
}

// A film that lies in OUTDIR (a title of an earlier build's kit, given as a film that is DVD
// video already, or the user's own file there) is read where it is and neither removed nor
// written, however it is named. A film that the build would write anew, or that lies in a
// folder the build replaces, is refused before anything is written.
TEST_F(DvdUserFiles, AFilmInOutdirIsReadNeverWrittenOrRemoved)
{
    const fs::path film = path("films/film.mp4");
    fs::create_directories(film.parent_path());
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=2")).status, 0);
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const ProgramRun first =
        kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders, option("--title=1:1=", film)});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path title = out / "kit/title-p1-b1.mpg";
    const std::string converted = readText(title);
    ASSERT_FALSE(converted.empty());
    fs::create_symlink(title, path("films/link.mpg"));
    std::ofstream(out / "notes.mpg") << "the user's, in OUTDIR";

    struct Case {
        const char* what;
        QStringList options;
        int status;
        std::string message;
    };
    const std::string writtenAnew = ": this build writes kit/title-p1-b1.mpg anew, and that is " + title.string();
    const Case cases[] = {
        {"the earlier title as it is", {option("--title=1:1=", title)}, 0, ""},
        {"the earlier title through a link", {option("--title=1:1=", path("films/link.mpg"))}, 0, ""},
        {"the earlier title with chapters, so that it is converted",
         {option("--title=1:1=", title), option("--chapters=", title) + "=0.5"}, 64, writtenAnew},
        {"the earlier title by a relative name, with chapters",
         {QStringLiteral("--title=1:1=out/./kit/title-p1-b1.mpg"), QStringLiteral("--chapters=out/kit/title-p1-b1.mpg=0.5")},
         64, writtenAnew},
        {"the earlier title as the opening film, its button a placeholder", {option("--intro=", title)}, 64, writtenAnew},
        {"a title of the earlier disc", {option("--title=1:1=", out / "VIDEO_TS/VTS_01_1.VOB")}, 64,
         ": this build writes the folder VIDEO_TS/ anew, which holds " + (out / "VIDEO_TS/VTS_01_1.VOB").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = discContents(out, out / "none.iso");
        testing::RunOptions options;
        options.workingFolder = path("");
        const ProgramRun run = testing::runProgram(
            testing::builtProgram(),
            QStringList{QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders} + c.options, options);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(readText(title), converted) << "the film in OUTDIR changed or went";
        EXPECT_EQ(readText(out / "notes.mpg"), "the user's, in OUTDIR");
        if (c.status != 0) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_TRUE(discContents(out, out / "none.iso") == before) << "something was written";
        } else {
            EXPECT_NE(readText(out / "kit/dvdauthor.xml").find(title.string()), std::string::npos);
        }
        EXPECT_EQ(leftovers(out), std::vector<std::string>{});
    }
    // Once no build reads it, the earlier title is Kestrel's own again, and a placeholder
    // takes its place.
    const ProgramRun placeholders = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders});
    EXPECT_EQ(placeholders.status, 0) << placeholders.err;
    EXPECT_NE(readText(title), converted);
}

// The user's files in OUTDIR survive every rebuild: one saved while a build ran, one with a
// time in the future, one that a hand edit of the record lists, one of Kestrel's that the
// user edited. A file of Kestrel's that the user edited where the next build writes stops
// that build before it writes anything, and is named.
TEST_F(DvdUserFiles, TheUsersFilesInOutdirSurviveEveryRebuild)
{
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    testing::RunOptions options;
    options.timeout = std::chrono::seconds(300);
    options.signalWhen = [&out](const ProgramRun& soFar) {
        if (soFar.out.find("encoding") != std::string::npos && !fs::exists(out / "saved-while-building.txt")) {
            std::ofstream(out / "saved-while-building.txt") << "notes";
        }
        return 0;
    };
    const ProgramRun first = testing::runProgram(testing::builtProgram(),
                                                 {QStringLiteral("dvd"), menu, menu, q(out), kPlaceholders}, options);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(out / "saved-while-building.txt"));
    std::ofstream(out / "future.txt") << "from a camera";
    fs::last_write_time(out / "future.txt", fs::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    std::ofstream(out / "listed.txt") << "mine";
    std::ofstream(out / "listed-with-numbers.txt") << "mine too";
    std::ofstream(out / dvd::kOutputRecordName, std::ios::app) << "listed.txt\n1 2 3 listed-with-numbers.txt\n";
    std::ofstream(out / "kit/page2-spumux.xml", std::ios::app) << "<!-- mine -->\n";
    std::ofstream(out / "page2/notes.txt") << "page two notes";

    const ProgramRun second = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders});
    ASSERT_EQ(second.status, 0) << second.err;
    for (const char* kept : {"saved-while-building.txt", "future.txt", "listed.txt", "listed-with-numbers.txt",
                             "kit/page2-spumux.xml", "page2/notes.txt"}) {
        EXPECT_TRUE(fs::exists(out / kept)) << kept;
    }
    EXPECT_EQ(readText(out / "kit/page2-spumux.xml").find("<!-- mine -->") != std::string::npos, true);
    // What the first build wrote for page 2 and nobody changed is gone: the assets, the
    // pictures, and the tools' outputs and logs too.
    for (const char* gone : {"page2/GP1.txt", "kit/page2-menu.png", "kit/page2-menu.mpg", "kit/page2-menu-sp.mpg",
                             "logs/page2-menu.log", "logs/page2-spumux.log", "screens/page2-normal.png"}) {
        EXPECT_FALSE(fs::exists(out / gone)) << gone;
    }

    // A file saved into the disc's folders, which move in whole, or an edit where the build
    // writes: nothing is written, the file is named.
    const struct {
        const char* file;
        bool edit;
        std::string message;
    } saved[] = {
        {"VIDEO_TS/notes.txt", false, (out / "VIDEO_TS").string() + " holds VIDEO_TS/notes.txt, which Kestrel did not write"},
        {"AUDIO_TS/notes.txt", false, (out / "AUDIO_TS").string() + " holds AUDIO_TS/notes.txt, which Kestrel did not write"},
        {"kit/dvdauthor.xml", true, "is not Kestrel's (Kestrel did not write it, or it changed since), so it is kept as it is:\n    " +
                                       (out / "kit/dvdauthor.xml").string()},
    };
    for (const auto& c : saved) {
        SCOPED_TRACE(c.file);
        std::ofstream(out / c.file, c.edit ? std::ios::app : std::ios::trunc) << "<!-- mine -->\n";
        const std::map<std::string, std::string> before = discContents(out, out / "none.iso");
        const ProgramRun third = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders});
        EXPECT_EQ(third.status, 1);
        EXPECT_NE(third.err.find(c.message), std::string::npos) << third.err;
        EXPECT_TRUE(discContents(out, out / "none.iso") == before) << "a file was written";
        if (!c.edit) {
            fs::remove(out / c.file);
        }
    }

    // A record of names alone (an older Kestrel's, or written by hand) that lists a script of
    // the user's where the kit's goes: the script is kept and named, not overwritten.
    std::ofstream(out / dvd::kOutputRecordName, std::ios::trunc) << "kit/build.sh\nkit/page1-menu.png\n";
    std::ofstream(out / "kit/build.sh", std::ios::trunc) << "my own script\n";
    const ProgramRun older = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders});
    EXPECT_EQ(older.status, 1);
    EXPECT_NE(older.err.find("\n    " + (out / "kit/build.sh").string() + "\n"), std::string::npos) << older.err;
    EXPECT_NE(older.err.find("the record of Kestrel's files is an older Kestrel's, which names the files alone"),
              std::string::npos)
        << older.err;
    EXPECT_EQ(readText(out / "kit/build.sh"), "my own script\n");
    EXPECT_TRUE(fs::exists(out / "kit/page1-menu.png"));
}

// What comes while a build runs, or once its disc is in place, never makes it lie or leaves a
// folder the next build refuses: a file saved where the build writes (or into the disc's
// folders) fails it with the file named and the previous disc kept; one saved at a name of the
// kit once the disc is in place is neither replaced nor hidden; a stop then lets the build
// finish and says so; a kill before or after the kit moves in leaves files the next build
// knows as Kestrel's.
TEST_F(DvdUserFiles, WhatComesWhileTheBuildRunsOrOnceItsDiscIsInPlace)
{
    const QString menu = design(menuFixture());
    const std::string encoding = "(ffmpeg)";
    const std::string discInPlace = "VIDEO_TS: the disc, ";
    struct Case {
        const char* what;
        std::string at;
        const char* saved;   // the user's file saved then, or none
        std::function<void(const fs::path& out, HookedReport&)> hook;
        int status;
        std::vector<std::string> messages;
        // Checked afterwards; the folder the next build goes into (OUTDIR, or what a kill left).
        std::function<fs::path(const fs::path& out)> after;
        int nextStatus;
    };
    const auto nothing = [](const fs::path&, HookedReport&) {};
    const auto same = [](const fs::path& out) { return out; };
    std::string pending;
    const Case cases[] = {
        {"a file saved at a name of the build while it runs", encoding, "page2/GP1.txt", nothing, 1,
         {"/page2/GP1.txt", "It came while the build ran, so nothing of the build was moved in."}, same, 1},
        {"a file saved into VIDEO_TS while it runs", encoding, "VIDEO_TS/notes.txt", nothing, 1,
         {"holds VIDEO_TS/notes.txt, which Kestrel did not write"}, same, 1},
        {"a file saved into AUDIO_TS while it runs", encoding, "AUDIO_TS/notes.txt", nothing, 1,
         {"holds AUDIO_TS/notes.txt, which Kestrel did not write"}, same, 1},
        {"a file saved at a name of the kit once the disc is in place", discInPlace, "kit/page2-menu.png", nothing, 1,
         {"the disc is built, but these files of its kit were not written:",
          "/kit/page2-menu.png: a file that is not Kestrel's is there"},
         same, 1},
        {"a stop once the disc is in place", discInPlace, nullptr,
         [](const fs::path&, HookedReport& report) { report.stop = true; }, 130,
         {"stopped: the stop came after the new disc was in place, so the build went to its end"}, same, 0},
        {"a kill before the kit moves in", discInPlace, nullptr,
         [this](const fs::path& out, HookedReport&) { snapshot(out, path("killed-before")); }, 0, {},
         [this](const fs::path&) { return path("killed-before"); }, 0},
        {"a kill after the kit moved in, before the record that follows", discInPlace, nullptr,
         [&pending](const fs::path& out, HookedReport&) { pending = readText(out / dvd::kOutputRecordName); }, 0, {},
         [this, &pending](const fs::path& out) {
             snapshot(out, path("killed-after"));
             fs::remove(path("killed-after") / dvd::kOutputRecordName);
             std::ofstream(path("killed-after") / dvd::kOutputRecordName) << pending;
             return path("killed-after");
         },
         0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = path("out" + std::to_string(++row));
        ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders}).status, 0);
        const std::map<std::string, std::string> before = discContents(out, out / "none.iso");

        dvd::DvdOptions options;
        options.pages = {menu.toStdString(), menu.toStdString()};
        options.outdir = out.string();
        options.placeholderTitles = true;
        HookedReport report(c.at, [&c, &out](HookedReport& r) {
            if (c.saved != nullptr) {
                fs::create_directories((out / c.saved).parent_path());
                std::ofstream(out / c.saved) << "the user's";
            }
            c.hook(out, r);
        });
        const int status = dvd::authorDvd(options, report);
        EXPECT_TRUE(report.reached());
        EXPECT_EQ(status, c.status) << report.problems;
        for (const std::string& message : c.messages) {
            EXPECT_NE(report.problems.find(message), std::string::npos) << report.problems;
        }
        std::map<std::string, std::string> now = discContents(out, out / "none.iso");
        if (c.saved != nullptr) {
            EXPECT_EQ(readText(out / c.saved), "the user's");
            now.erase(c.saved);
        }
        if (c.at == encoding) {
            EXPECT_TRUE(now == before) << "the previous disc or kit changed";
        } else {
            EXPECT_FALSE(now == before) << "the new disc is not in place";
        }
        EXPECT_EQ(leftovers(out), std::vector<std::string>{});

        const fs::path next = c.after(out);
        const ProgramRun again =
            kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, menu, q(next), kPlaceholders});
        EXPECT_EQ(again.status, c.nextStatus) << again.err;
        if (c.nextStatus == 0) {
            EXPECT_TRUE(fs::is_regular_file(next / "kit/page2-menu.png"));
            EXPECT_EQ(leftovers(next), std::vector<std::string>{});
        }
    }
}

// Fills the file system that holds `folder`, with a file `filler` in it.
void fill(const fs::path& filler)
{
    std::ofstream out(filler, std::ios::binary);
    const std::string block(1 << 20, 'x');
    while (out.write(block.data(), std::streamsize(block.size()))) {
    }
    const std::string small(4096, 'x');
    std::ofstream more(filler.string() + "-more", std::ios::binary);
    while (more.write(small.data(), std::streamsize(small.size())) && more.flush()) {
    }
}

// A small file system of its own (a tmpfs) for a test of full disks: root mounts it, another
// user in a user namespace of its own where the kernel allows. CI runs as root, so there the
// test must run: it fails rather than skip when it cannot.
#define MOUNT_SMALL_DISK(scratch, folder, kib)                                                                   \
    do {                                                                                                       \
        std::string why_;                                                                                      \
        fs::create_directories(folder);                                                                        \
        if (!(scratch).mountTmpfs(folder, kib, false, why_)) {                                                 \
            if (std::getenv("CI") != nullptr) {                                                                \
                FAIL() << "CI must run the full-disk test, but " << why_;                                      \
            }                                                                                                  \
            GTEST_SKIP() << "the full-disk test does not run here: " << why_;                                  \
        }                                                                                                      \
    } while (false)

// A disk too small for the build is refused before anything is converted; a disk that fills
// up while the build runs is reported as full (OUTDIR's, or the image's, whichever filled),
// and nothing half-written is left on either.
TEST_F(DvdUserFiles, AFullDiskIsSaidSoAndLeavesNothingHalfWritten)
{
    testing::ScratchFolder scratch;
    const fs::path out = scratch / "out";
    MOUNT_SMALL_DISK(scratch, out, 40 * 1024);
    const QString menu = design(menuFixture());
    const fs::path film = path("minute.mp4");
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=60")).status, 0);
    const ProgramRun refused = kestrel({QStringLiteral("dvd"), menu, q(out), kPlaceholders, option("--title=1:1=", film)});
    EXPECT_EQ(refused.status, 1);
    const std::regex numbers(out.string() + ": the build needs about [0-9.]+ MB there, and its disk has [0-9.]+ MB free");
    EXPECT_TRUE(std::regex_search(refused.err, numbers)) << refused.err;
    EXPECT_TRUE(fs::is_empty(out)) << "something was written";

    // Placeholders fit; the disk fills up as the first one is encoded.
    dvd::DvdOptions options;
    options.pages = {menu.toStdString()};
    options.outdir = out.string();
    options.placeholderTitles = true;
    HookedReport full("encoding placeholder", [&out](HookedReport&) { fill(out / "filler"); });
    EXPECT_EQ(dvd::authorDvd(options, full), 1);
    EXPECT_TRUE(full.reached());
    EXPECT_NE(full.problems.find("the disk is full: " + out.string() + "'s file system has no space left"),
              std::string::npos)
        << full.problems;
    EXPECT_EQ(leftovers(out), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(out / "VIDEO_TS"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
        EXPECT_NE(entry.path().extension(), ".mpg") << entry.path() << ": a title or menu video was left";
    }

    // The image's own disk fills up as the image is mastered: that disk is named, and neither
    // the image nor a part of it is left there.
    const fs::path images = scratch / "images";
    MOUNT_SMALL_DISK(scratch, images, 40 * 1024);
    const fs::path roomy = path("roomy");
    options.outdir = roomy.string();
    options.iso = (images / "disc.iso").string();
    HookedReport imageFull("(dvdauthor)", [&images](HookedReport&) { fill(images / "filler"); });
    EXPECT_EQ(dvd::authorDvd(options, imageFull), 1);
    EXPECT_TRUE(imageFull.reached());
    EXPECT_NE(imageFull.problems.find("mastering " + (images / "disc.iso").string() + ": the disk is full: " +
                                      images.string() + "'s file system has no space left"),
              std::string::npos)
        << imageFull.problems;
    EXPECT_EQ(imageFull.problems.find(roomy.string() + "'s file system"), std::string::npos) << imageFull.problems;
    for (const fs::directory_entry& entry : fs::directory_iterator(images)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("filler", 0), 0u) << name << ": the image or a part of it was left";
    }
    EXPECT_EQ(leftovers(roomy), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(roomy / "VIDEO_TS"));

    // With that disk full, the next build is refused before it starts, naming it.
    const ProgramRun noRoom = kestrel({QStringLiteral("dvd"), menu, q(roomy), kPlaceholders, option("--iso=", images / "disc.iso")});
    EXPECT_EQ(noRoom.status, 1);
    EXPECT_TRUE(std::regex_search(noRoom.err, std::regex(images.string() + ": the build needs about [0-9.]+ MB there, "
                                                                            "and its disk has [0-9.]+ (kB|bytes|MB) free")))
        << noRoom.err;
}

// An image outside OUTDIR is replaced only while it is the one Kestrel wrote there: not a copy
// of it, not another file, not after a change. What a killed build left beside it (its partial
// image) goes with the next build, and nothing else there does.
TEST_F(DvdUserFiles, AnImageIsReplacedOnlyWhenKestrelWroteIt)
{
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const fs::path images = path("images");
    const fs::path image = images / "disc.iso";
    const auto build = [&](const fs::path& iso) {
        return kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders, option("--iso=", iso)});
    };
    ASSERT_EQ(build(image).status, 0);
    // A build killed while it mastered: its folder in OUTDIR, its partial image beside the image.
    fs::create_directories(out / ".kestrel-build-Kil1ed");
    std::ofstream(out / ".kestrel-build-Kil1ed" / dvd::kBuildMarker) << "";
    std::ofstream(images / ".disc.iso.kestrel-build-Kil1ed") << "half an image";
    for (const char* users : {".disc.iso.notes", ".disc.iso.kestrel-build-longer-name", "copy.iso", "notes.txt"}) {
        std::ofstream(images / users) << "the user's";
    }
    fs::remove(images / "copy.iso");
    fs::copy_file(image, images / "copy.iso");   // an image of the same bytes, not Kestrel's write

    const ProgramRun again = build(image);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(images / ".disc.iso.kestrel-build-Kil1ed"));
    EXPECT_FALSE(fs::exists(out / ".kestrel-build-Kil1ed"));
    for (const char* users : {".disc.iso.notes", ".disc.iso.kestrel-build-longer-name", "notes.txt"}) {
        EXPECT_EQ(readText(images / users), "the user's") << users;
    }

    std::ofstream(image, std::ios::app) << "changed";
    for (const fs::path& notOurs : {images / "copy.iso", images / "notes.txt", image}) {
        SCOPED_TRACE(notOurs.string());
        const std::string before = readText(notOurs);
        const ProgramRun run = build(notOurs);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("--iso " + notOurs.string() + ": a file that Kestrel did not write (or that changed since) "
                               "is there; Kestrel does not replace it"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readText(notOurs), before);
    }
}

// Ctrl-C reaches the terminal's whole process group: while ffprobe reads a film (a slow one
// here), the stop wins over ffprobe's failure. A kill of kestrel takes its tools with it.
TEST_F(DvdUserFiles, AStopWhileProbingAndAKillLeaveNoToolRunning)
{
    const fs::path film = path("slow-to-read.mp4");
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc=size=320x240:rate=25:duration=2")).status, 0);
    const fs::path bin = toolsWithAFailing(path("bin"), "ffprobe");
    {
        std::ofstream slow(bin / "ffprobe", std::ios::trunc);
        slow << "#!/bin/sh\n/bin/sleep 60\n";
    }
    const QString menu = design(menuFixture());
    testing::RunOptions options;
    options.timeout = std::chrono::seconds(120);
    options.environment["PATH"] = bin.string();
    options.processGroup = true;
    options.signalWhen = [&film](const ProgramRun&) { return processesNaming(film.string()).empty() ? 0 : SIGINT; };
    const ProgramRun probing = testing::runProgram(
        testing::builtProgram(), {QStringLiteral("dvd"), menu, q(path("out")), kPlaceholders, option("--title=1:1=", film)},
        options);
    ASSERT_EQ(probing.sentSignal, SIGINT) << probing.err;
    EXPECT_EQ(probing.status, 130) << probing.err;
    EXPECT_NE(probing.err.find("stopped by SIGINT: nothing was written"), std::string::npos) << probing.err;
    EXPECT_EQ(processesLeftNaming(film.string()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path("out")));

    const fs::path longFilm = path("long-film.mp4");
    const ProgramRun make = ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc2=size=640x360:rate=30:duration=240"), QStringLiteral("-c:v"),
                                    QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("10"), q(longFilm)});
    ASSERT_EQ(make.status, 0) << make.err;
    testing::RunOptions kill;
    kill.timeout = std::chrono::seconds(300);
    kill.signalWhen = [](const ProgramRun& soFar) {
        static const std::regex kUnderWay("title 1 of 1, [1-9][0-9]* %");
        return std::regex_search(soFar.err, kUnderWay) ? SIGKILL : 0;
    };
    const ProgramRun killed = testing::runProgram(
        testing::builtProgram(), {QStringLiteral("dvd"), menu, q(path("out")), kPlaceholders, option("--title=1:1=", longFilm)},
        kill);
    ASSERT_EQ(killed.sentSignal, SIGKILL) << killed.err;
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_EQ(processesLeftNaming(longFilm.string()), std::vector<std::string>{});
}

// Links, FIFOs and devices planted at the record's names are neither written through nor
// waited on; without a record Kestrel cannot tell its files from the user's, and writes none.
TEST_F(DvdUserFiles, ThePlantedRecordIsNeitherFollowedNorWaitedOn)
{
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const fs::path precious = path("precious.txt");
    std::ofstream(precious) << "the user's";
    const QStringList kitOnly = {QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"), menu,
                                 q(out), kPlaceholders};
    ASSERT_EQ(kestrel(kitOnly).status, 0);
    const fs::path record = out / dvd::kOutputRecordName;
    struct Case {
        const char* what;
        void (*plant)(const fs::path& record, const fs::path& precious);
    };
    const Case cases[] = {
        {"a link to the user's file at the record and at its old temporary name",
         [](const fs::path& r, const fs::path& p) {
             fs::remove(r);
             fs::create_symlink(p, r);
             fs::create_symlink(p, fs::path(r.string() + ".new"));
         }},
        {"a link to an endless device", [](const fs::path& r, const fs::path&) {
             fs::remove(r);
             fs::create_symlink("/dev/zero", r);
         }},
        {"a FIFO", [](const fs::path& r, const fs::path&) {
             fs::remove(r);
             ASSERT_EQ(::mkfifo(r.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(record, precious);
        const ProgramRun run = kestrel(kitOnly);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("the record of Kestrel's files"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("no file here counts as Kestrel's"), std::string::npos) << run.err;
        EXPECT_EQ(readText(precious), "the user's");
    }
    // With the folders of the earlier build moved away, the build goes ahead and writes a
    // record of its own in place of the FIFO.
    fs::rename(out, path("earlier"));
    fs::create_directories(out);
    ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
    const ProgramRun fresh = kestrel(kitOnly);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));

    // A record that cannot be written fails the build, and nothing of it moves in: the next
    // build could not tell those files from the user's.
    fs::remove_all(out);
    fs::create_directories(record / "in the way");
    const ProgramRun unrecorded = kestrel(kitOnly);
    EXPECT_EQ(unrecorded.status, 1) << unrecorded.err;
    EXPECT_NE(unrecorded.err.find("could not write " + record.string()), std::string::npos) << unrecorded.err;
    EXPECT_NE(unrecorded.err.find("nothing of this build was moved in"), std::string::npos) << unrecorded.err;
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{dvd::kOutputRecordName});
}

// A film cut short (its index, at the front, promises a minute), a chapter in the part of a
// film that is missing, a picture (a PNG, a GIF or a film of one frame) and a sound are refused
// with their reasons, and the previous disc stays.
TEST_F(DvdUserFiles, FilmsThatAreNotWhatTheySayAreRefused)
{
    const fs::path cut = path("cut.mp4");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=320x240:rate=25:duration=60"), QStringLiteral("-c:v"),
                      QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("20"), QStringLiteral("-movflags"),
                      QStringLiteral("+faststart"), q(cut)}).status,
              0);
    // Cut at 97 %: short of what it says by less than the tolerance, so only a chapter in the
    // part that is missing tells.
    const fs::path nearlyWhole = path("nearly-whole.mp4");
    fs::copy_file(cut, nearlyWhole);
    fs::resize_file(nearlyWhole, fs::file_size(cut) * 97 / 100);
    fs::resize_file(cut, fs::file_size(cut) / 3);
    const fs::path gif = path("still.gif");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=red:size=64x48"), QStringLiteral("-frames:v"), QStringLiteral("1"), q(gif)}).status,
              0);
    const fs::path oneFrame = path("one-frame.mp4");
    ASSERT_EQ(makeFilm(oneFrame, QStringLiteral("testsrc=size=320x240:rate=25:duration=0.04")).status, 0);
    const fs::path picture = path("photo.png");
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(q(picture)));
    const fs::path sound = path("sound.wav");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=2"), q(sound)}).status,
              0);

    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders}).status, 0);
    const std::map<std::string, std::string> before = discContents(out, out / "none.iso");
    struct Case {
        const char* what;
        QStringList options;
        std::string message;
    };
    const std::string cutShort = "says it lasts 1:00, but only 0:";
    const Case cases[] = {
        {"cut short", {option("--title=1:1=", cut)}, cutShort},
        {"cut short, a chapter beyond its end", {option("--title=1:1=", cut), option("--chapters=", cut) + "=30"}, cutShort},
        {"a chapter beyond what it really holds, cut a little short",
         {option("--title=1:1=", nearlyWhole), option("--chapters=", nearlyWhole) + "=20,59"},
         "the chapter at 0:59 of " + nearlyWhole.string() + " lies beyond the 0:58"},
        {"a picture", {option("--title=1:1=", picture)}, picture.string() + ": it is a picture, not a film"},
        {"a GIF of one frame", {option("--title=1:1=", gif)}, gif.string() + ": it is a picture, not a film"},
        {"a film of one frame", {option("--title=1:1=", oneFrame)}, oneFrame.string() + ": it is a picture, not a film"},
        {"a sound", {option("--title=1:1=", sound)}, sound.string() + ": it has no video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = kestrel(QStringList{QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders} + c.options);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(discContents(out, out / "none.iso") == before) << "the previous disc or kit changed";
        EXPECT_EQ(leftovers(out), std::vector<std::string>{});
    }
}

// One file is one film however it is named; a start time read from a name says so.
TEST_F(DvdUserFiles, OneFileIsOneFilmHoweverItIsNamed)
{
    const fs::path film = path("films/a.mp4");
    fs::create_directories(film.parent_path());
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=2")).status, 0);
    fs::create_symlink(film, path("films/link.mp4"));
    fs::copy_file(film, path("films/clip@2"));
    const QString menu = design(menuFixture());
    testing::RunOptions options;
    options.workingFolder = path("");
    const ProgramRun run = testing::runProgram(
        testing::builtProgram(),
        {QStringLiteral("dvd"), QStringLiteral("--kit-only"), QStringLiteral("--quiet"), menu, q(path("out")), kPlaceholders,
         QStringLiteral("--title=1:1=films/./a.mp4"), option("--title=1:2=", path("films/link.mp4"))},
        options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string xml = readText(path("out/kit/dvdauthor.xml"));
    std::size_t titles = 0;
    for (std::size_t at = xml.find("<vob file=\"title-"); at != std::string::npos; at = xml.find("<vob file=\"title-", at + 1)) {
        ++titles;
    }
    EXPECT_EQ(titles, 1u) << xml;

    const ProgramRun at = kestrel({QStringLiteral("dvd"), menu, q(path("out2")), kPlaceholders,
                                   option("--title=1:1=", path("films/clip@2"))});
    EXPECT_EQ(at.status, 2);
    EXPECT_NE(at.err.find("was read as the time to start at; to play the file " + path("films/clip@2").string() +
                          " from its start, write " + path("films/clip@2").string() + "@0"),
              std::string::npos)
        << at.err;
}

}  // namespace
}  // namespace kestrel
