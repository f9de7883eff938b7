#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/output_record.h"
#include "tests/support/files.h"

#include <sys/stat.h>

namespace kestrel::dvd {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;

// The file with its folders made.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    testing::writeWholeFile(path, text);
}

class Rebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        out_ = scratch_.path() / "out";
        fs::create_directories(out_);
    }
    testing::ScratchFolder scratch_;
    fs::path out_;
};

// The record of `files` in `out` as they are now.
OutputRecord recordOf(const fs::path& out, const std::vector<std::string>& files)
{
    return updatedRecord(out, {}, files);
}

TEST(OutputRecord, SafeEntries)
{
    for (const char* good : {"menu.png", "page2/menu.png", "kit/page-2.xml", "a..b", ".hidden"}) {
        EXPECT_TRUE(safeRecordEntry(good)) << good;
    }
    for (const char* bad : {"", "/etc/passwd", "../up", "page2/../../up", "a//b", "./a", "a/",
                            "a\\..\\b", ".kestrel-files"}) {
        EXPECT_FALSE(safeRecordEntry(bad)) << bad;
    }
}

// Every name reads back as it was written, whatever bytes it holds; lines that cannot be used
// are set aside, and a record of names alone (an earlier build's) is read as such.
TEST(OutputRecord, EntriesReadBackAsWritten)
{
    OutputRecord record;
    const std::vector<std::string> names = {"kit/a b.png", "notes\r", "line\nbreak", "100%.txt", "caf\xC3\xA9/menu.png",
                                            "tab\there", "del\x7F"};
    std::uint64_t inode = 1;
    for (const std::string& name : names) {
        record.entries.push_back(RecordEntry{name, {FileIdentity{12, 1700000000123456789, inode++}}});
    }
    std::sort(record.entries.begin(), record.entries.end(),
              [](const RecordEntry& a, const RecordEntry& b) { return a.path < b.path; });
    const std::string text = formatOutputRecord(record);
    EXPECT_EQ(text.rfind(std::string(kRecordHeading) + "\n", 0), 0u);
    std::vector<std::string> rejected;
    const OutputRecord back = parseOutputRecord(text, &rejected);
    EXPECT_TRUE(rejected.empty());
    EXPECT_FALSE(back.older);
    ASSERT_EQ(back.entries.size(), record.entries.size());
    for (std::size_t i = 0; i < back.entries.size(); ++i) {
        EXPECT_EQ(back.entries[i].path, record.entries[i].path);
        EXPECT_EQ(back.entries[i].identities, record.entries[i].identities);
    }

    const struct {
        const char* line;
        bool used;
    } lines[] = {
        {"5 6 7 kit/a.png", true},
        {"5 6 7 ../../home/user/film.mp4", false},
        {"5 6 7 /etc/hosts", false},
        {"5 6 kit/a.png", false},
        {"-5 6 7 kit/a.png", false},
        {"5 6 7 kit/a.png\r", false},           // a raw control byte: it would have been escaped
        {"5 6 7 kit/%ZZ.png", false},
        {"5 6 7 kit/%4", false},
        {"99999999999999999999 6 7 kit/a.png", false},
        {"5 9223372036854775808 7 kit/a.png", false},
        {"# a comment", false},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.line);
        std::vector<std::string> set;
        const OutputRecord one = parseOutputRecord(std::string(kRecordHeading) + "\n" + line.line + "\n", &set);
        EXPECT_EQ(one.entries.size(), line.used ? 1u : 0u);
        EXPECT_EQ(set.size(), line.used || line.line[0] == '#' ? 0u : 1u);
    }

    std::vector<std::string> older;
    const OutputRecord names2 = parseOutputRecord("a.xml\r\n../../home/user/film.mp4\n/etc/hosts\n\nb\n", &older);
    EXPECT_TRUE(names2.older);
    ASSERT_EQ(names2.entries.size(), 2u);
    EXPECT_EQ(names2.entries[0].path, "a.xml\r");
    EXPECT_TRUE(names2.entries[0].identities.empty());
    EXPECT_EQ(older, (std::vector<std::string>{"../../home/user/film.mp4", "/etc/hosts"}));
}

// A path may stand on several lines, each a write of it that counts (a build lists what it is
// about to move in beside what that replaces); an image outside OUTDIR stands on a line of
// its own, by its absolute path. Both read back as written.
TEST_F(Rebuild, SeveralWritesOfAPathAndImagesElsewhere)
{
    writeFile(out_ / "kit/a.png", "the old one");
    const FileIdentity old = *identityOf(out_ / "kit/a.png");
    const FileIdentity planned{9, 8, 7};
    OutputRecord record;
    record.add("kit/a.png", old);
    record.add("kit/a.png", planned);
    record.add("kit/a.png", old);   // once only
    record.addImage("/srv/discs/summer 2024.iso", FileIdentity{1, 2, 3});
    const std::string text = formatOutputRecord(record);
    EXPECT_NE(text.find("\nimage 1 2 3 /srv/discs/summer%202024.iso\n"), std::string::npos) << text;
    std::vector<std::string> rejected;
    const OutputRecord back = parseOutputRecord(text + "image 1 2 3 relative.iso\nimage 1 2 3 /srv/../etc/passwd\n"
                                                       "image 1 2 3 /\n",
                                                &rejected);
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0].identities, (std::vector<FileIdentity>{old, planned}));
    ASSERT_EQ(back.images.size(), 1u);
    EXPECT_EQ(back.images[0].path, "/srv/discs/summer 2024.iso");
    EXPECT_EQ(rejected.size(), 3u);
    // Either write counts: the file there now is the old one.
    EXPECT_EQ(ownership(out_, back, "kit/a.png"), Ownership::Ours);
    // The record of what is there now keeps the one write that is.
    const OutputRecord now = updatedRecord(out_, back, {});
    ASSERT_EQ(now.entries.size(), 1u);
    EXPECT_EQ(now.entries[0].identities, std::vector<FileIdentity>{old});
    EXPECT_TRUE(now.images.empty()) << "no such image is there";
}

// The record is read only from a regular file of a sane size, and written through a new file
// of its own: links planted at its name or at the name an earlier build used are not followed.
TEST_F(Rebuild, TheRecordNeverGoesThroughALink)
{
    const fs::path outside = out_.parent_path() / "precious.txt";
    writeFile(outside, "the user's");
    writeFile(out_ / "kit/a.png", "ours");
    fs::create_symlink(outside, out_ / ".kestrel-files.new");
    fs::create_symlink(outside, out_ / kOutputRecordName);

    RecordReading reading = readOutputRecord(out_);
    EXPECT_TRUE(reading.record.entries.empty());
    EXPECT_NE(reading.problem.find("cannot be read"), std::string::npos) << reading.problem;

    std::string error;
    ASSERT_TRUE(writeOutputRecord(out_, recordOf(out_, {"kit/a.png"}), error)) << error;
    EXPECT_EQ(readWholeFile(outside), "the user's");
    EXPECT_FALSE(fs::is_symlink(out_ / kOutputRecordName));
    EXPECT_TRUE(fs::is_symlink(out_ / ".kestrel-files.new"));
    reading = readOutputRecord(out_);
    EXPECT_TRUE(reading.problem.empty()) << reading.problem;
    ASSERT_EQ(reading.record.entries.size(), 1u);
    EXPECT_EQ(reading.record.entries[0].path, "kit/a.png");
    EXPECT_EQ(reading.record.entries[0].identities, std::vector<FileIdentity>{*identityOf(out_ / "kit/a.png")});
    for (const fs::directory_entry& entry : fs::directory_iterator(out_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "kit" || name == kOutputRecordName || name == ".kestrel-files.new") << name;
    }

    // A FIFO is not waited on, a file too large for a record is not read.
    fs::remove(out_ / kOutputRecordName);
    ASSERT_EQ(::mkfifo((out_ / kOutputRecordName).c_str(), 0600), 0);
    reading = readOutputRecord(out_);
    EXPECT_NE(reading.problem.find("not a file"), std::string::npos) << reading.problem;
    fs::remove(out_ / kOutputRecordName);
    {
        std::ofstream big(out_ / kOutputRecordName, std::ios::binary);
        big.seekp(std::streamoff(kMaxRecordBytes) + 1);
        big.put('\n');
    }
    reading = readOutputRecord(out_);
    EXPECT_NE(reading.problem.find("larger than"), std::string::npos) << reading.problem;
    EXPECT_TRUE(reading.record.entries.empty());

    EXPECT_TRUE(readOutputRecord(out_ / "none").problem.empty());
    EXPECT_FALSE(writeOutputRecord(out_, OutputRecord{{RecordEntry{"../x", {FileIdentity{}}}}, {}, false}, error));
}

// A file is Kestrel's only while it is exactly as Kestrel left it.
TEST_F(Rebuild, OwnershipFollowsEachWrite)
{
    for (const char* file : {"kit/same.png", "kit/edited.png", "kit/replaced.png", "kit/touched.png", "linked/a.png"}) {
        writeFile(out_ / file, "ours");
    }
    const OutputRecord record =
        recordOf(out_, {"kit/same.png", "kit/edited.png", "kit/replaced.png", "kit/touched.png", "linked/a.png"});
    std::ofstream(out_ / "kit/edited.png", std::ios::app) << ", edited";
    fs::remove(out_ / "kit/replaced.png");
    writeFile(out_ / "kit/replaced.tmp", "ours");
    fs::rename(out_ / "kit/replaced.tmp", out_ / "kit/replaced.png");
    // The same bytes with another time (a camera's clock ahead).
    fs::last_write_time(out_ / "kit/touched.png", fs::last_write_time(out_ / "kit/touched.png") + std::chrono::hours(24));
    const fs::path elsewhere = out_.parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::rename(out_ / "linked", elsewhere / "linked");
    fs::create_directory_symlink(elsewhere / "linked", out_ / "linked");
    writeFile(out_ / "kit/unrecorded.png", "the user's");

    const struct {
        const char* entry;
        Ownership owner;
    } cases[] = {
        {"kit/same.png", Ownership::Ours},         {"kit/edited.png", Ownership::NotOurs},
        {"kit/replaced.png", Ownership::NotOurs},  {"kit/touched.png", Ownership::NotOurs},
        {"linked/a.png", Ownership::NotOurs},      {"kit/unrecorded.png", Ownership::NotOurs},
        {"kit/absent.png", Ownership::Absent},     {"nowhere/absent.png", Ownership::Absent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ownership(out_, record, c.entry), c.owner) << c.entry;
    }

    // A record of names alone (an earlier build's, or one written by hand) tells nothing of
    // who wrote a file: none of its files counts as Kestrel's, for replacing or for removal.
    writeFile(out_.parent_path() / "film.mpg", "the user's film");
    fs::create_symlink(out_.parent_path() / "film.mpg", out_ / "kit/title.mpg");
    writeFile(out_ / "kit/build.sh", "the user's own script");
    const OutputRecord older = parseOutputRecord("kit/title.mpg\nkit/same.png\nkit/build.sh\n");
    for (const char* listed : {"kit/title.mpg", "kit/same.png", "kit/build.sh"}) {
        EXPECT_EQ(ownership(out_, older, listed), Ownership::NotOurs) << listed;
    }
    const StaleRemoval removal = removeStaleFiles(out_, older, {});
    EXPECT_TRUE(removal.removed.empty());
    EXPECT_TRUE(fs::exists(out_ / "kit/same.png"));
    EXPECT_EQ(readWholeFile(out_ / "kit/build.sh"), "the user's own script");
    EXPECT_EQ(readWholeFile(out_.parent_path() / "film.mpg"), "the user's film");
}

TEST_F(Rebuild, RemovesOnlyUnchangedFilesOfOursTheNewBuildNoLongerWrites)
{
    // The previous build: three pages. The user put a note into page3/ and a file beside,
    // edited one of Kestrel's files, and a hand edit of the record names a file of theirs.
    for (const char* file : {"page1/menu.png", "page2/menu.png", "page3/menu.png", "page3/edited.png",
                             "kit/page3/a.xml", "kit/page1/a.xml", "screens/page3-1.png"}) {
        writeFile(out_ / file, "ours");
    }
    OutputRecord previous = recordOf(out_, {"page1/menu.png", "page2/menu.png", "page3/menu.png", "page3/edited.png",
                                            "kit/page3/a.xml", "kit/page1/a.xml", "screens/page3-1.png"});
    writeFile(out_ / "screens/notes.txt", "the user's");
    writeFile(out_ / "page3/keep-me.txt", "the user's");
    writeFile(out_ / "page3/listed.txt", "the user's, listed by hand");
    std::ofstream(out_ / "page3/edited.png", std::ios::app) << " and the user's";
    previous.entries.push_back(RecordEntry{"page3/listed.txt", {FileIdentity{3, 4, 5}}});
    previous.entries.push_back(RecordEntry{"page4/gone.png", {FileIdentity{3, 4, 5}}});
    // Outside OUTDIR, named by a damaged record: never read as an entry.
    writeFile(out_.parent_path() / "film.mp4", "the user's film");
    std::string text = formatOutputRecord(previous) + "1 2 3 ../film.mp4\n";
    previous = parseOutputRecord(text);

    const StaleRemoval result =
        removeStaleFiles(out_, previous, {"page1/menu.png", "page2/menu.png", "kit/page1/a.xml"});
    for (const char* gone : {"page3/menu.png", "kit/page3", "screens/page3-1.png"}) {
        EXPECT_FALSE(fs::exists(out_ / gone)) << gone;
    }
    for (const char* kept : {"page1/menu.png", "page2/menu.png", "kit/page1/a.xml", "screens/notes.txt",
                             "page3/keep-me.txt", "page3/listed.txt", "page3/edited.png"}) {
        EXPECT_TRUE(fs::exists(out_ / kept)) << kept;
    }
    EXPECT_EQ(readWholeFile(out_.parent_path() / "film.mp4"), "the user's film");
    std::vector<std::string> removed = result.removed;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"kit/page3/", "kit/page3/a.xml", "page3/menu.png",
                                                 "screens/page3-1.png"}));
    EXPECT_EQ(result.kept, (std::vector<std::string>{"page3/edited.png", "page3/listed.txt"}));
    EXPECT_TRUE(result.failures.empty());
}

TEST_F(Rebuild, NeverRemovesThroughALinkOrWhatIsNoLongerAFile)
{
    writeFile(out_ / "page3/menu.png", "ours");
    writeFile(out_ / "page4/menu.png", "ours");
    writeFile(out_ / "page5.png", "ours");
    const OutputRecord previous = recordOf(out_, {"page3/menu.png", "page4/menu.png", "page5.png"});
    const fs::path elsewhere = out_.parent_path() / "elsewhere";
    writeFile(elsewhere / "menu.png", "not ours any more");
    fs::remove_all(out_ / "page3");
    fs::create_directory_symlink(elsewhere, out_ / "page3");   // page3 is now a link
    fs::remove_all(out_ / "page4");
    fs::create_directories(out_ / "page4/menu.png");           // a folder where our file was
    writeFile(out_ / "target.txt", "the user's");
    fs::remove(out_ / "page5.png");
    fs::create_symlink(out_ / "target.txt", out_ / "page5.png");   // a link where our file was

    const StaleRemoval result = removeStaleFiles(out_, previous, {});
    EXPECT_TRUE(result.removed.empty());
    EXPECT_EQ(result.kept.size(), 3U);
    EXPECT_TRUE(fs::exists(elsewhere / "menu.png"));
    EXPECT_TRUE(fs::is_directory(out_ / "page4/menu.png"));
    EXPECT_TRUE(fs::is_symlink(out_ / "page5.png"));
    EXPECT_TRUE(fs::exists(out_ / "target.txt"));
}

TEST_F(Rebuild, SwapsTheNewDiscInAndTheOldOneOut)
{
    const fs::path built = out_ / ".kestrel-build-test/kit/disc-partial";
    const std::vector<DiscPart> parts = {{built / "VIDEO_TS", out_ / "VIDEO_TS"},
                                         {built / "AUDIO_TS", out_ / "AUDIO_TS"},
                                         {out_ / ".disc.iso.kestrel-build-test", out_ / "disc.iso"}};
    writeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO", "old");
    writeFile(out_ / "VIDEO_TS/VTS_02_0.IFO", "old, a title the new disc has not");
    writeFile(out_ / "disc.iso", "old iso");
    const OutputRecord previous = recordOf(out_, {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_02_0.IFO", "disc.iso"});
    // AUDIO_TS did not exist before.
    writeFile(built / "VIDEO_TS/VIDEO_TS.IFO", "new");
    fs::create_directories(built / "AUDIO_TS");
    writeFile(out_ / ".disc.iso.kestrel-build-test", "new iso");

    std::string error;
    ASSERT_TRUE(swapIn(parts, error)) << error;
    for (const DiscPart& part : parts) {
        EXPECT_TRUE(clearAside(out_, previous, part.target).empty()) << part.target;
    }
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "new");
    EXPECT_FALSE(fs::exists(out_ / "VIDEO_TS/VTS_02_0.IFO"));
    EXPECT_TRUE(fs::is_directory(out_ / "AUDIO_TS"));
    EXPECT_EQ(readWholeFile(out_ / "disc.iso"), "new iso");
    for (const DiscPart& part : parts) {
        EXPECT_FALSE(fs::exists(part.built)) << part.built;
        EXPECT_FALSE(fs::exists(asidePath(part.target))) << part.target;
    }
}

// The old disc set aside by a swap loses only what the record holds as Kestrel's: a file the
// user saved into VIDEO_TS, or changed there, while the build ran goes into the new VIDEO_TS
// where its name is free and stays aside where it is not; an old image that is not the
// recorded one stays.
TEST_F(Rebuild, TheOldDiscSetAsideKeepsTheUsersFiles)
{
    const fs::path built = out_ / ".kestrel-build-test/disc";
    const fs::path image = out_.parent_path() / "images/disc.iso";
    const std::vector<DiscPart> parts = {{built / "VIDEO_TS", out_ / "VIDEO_TS"},
                                         {image.parent_path() / ".disc.iso.kestrel-build-test", image}};
    writeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO", "old");
    writeFile(out_ / "VIDEO_TS/VTS_01_0.IFO", "old");
    writeFile(image, "old iso");
    const OutputRecord previous = recordOf(out_, {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_0.IFO"});
    // Saved and changed while the build ran.
    writeFile(out_ / "VIDEO_TS/notes.txt", "the user's");
    writeFile(out_ / "VIDEO_TS/mine/more.txt", "the user's too");
    std::ofstream(out_ / "VIDEO_TS/VTS_01_0.IFO", std::ios::app) << ", changed";
    writeFile(built / "VIDEO_TS/VIDEO_TS.IFO", "new");
    writeFile(built / "VIDEO_TS/VTS_01_0.IFO", "new");
    writeFile(parts[1].built, "new iso");

    std::string error;
    ASSERT_TRUE(swapIn(parts, error)) << error;
    std::vector<fs::path> kept = clearAside(out_, previous, out_ / "VIDEO_TS");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<fs::path>{out_ / "VIDEO_TS/mine/more.txt", out_ / "VIDEO_TS/notes.txt",
                                           asidePath(out_ / "VIDEO_TS") / "VTS_01_0.IFO"}));
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/notes.txt"), "the user's");
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/mine/more.txt"), "the user's too");
    EXPECT_EQ(readWholeFile(asidePath(out_ / "VIDEO_TS") / "VTS_01_0.IFO"), "old, changed");
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VTS_01_0.IFO"), "new");
    EXPECT_FALSE(fs::exists(asidePath(out_ / "VIDEO_TS") / "VIDEO_TS.IFO"));

    // The old image outside OUTDIR is removed only as the record's image line holds it.
    EXPECT_EQ(clearAside(out_, previous, image), std::vector<fs::path>{asidePath(image)});
    EXPECT_EQ(readWholeFile(asidePath(image)), "old iso");
    OutputRecord withImage = previous;
    withImage.addImage(image.string(), *identityOf(asidePath(image)));
    EXPECT_TRUE(clearAside(out_, withImage, image).empty());
    EXPECT_FALSE(fs::exists(asidePath(image)));
    EXPECT_EQ(readWholeFile(image), "new iso");
}

TEST_F(Rebuild, AFailedSwapLeavesTheOldDisc)
{
    // An ISO name so long that its aside name does not fit: the rename of the old ISO fails
    // (for root as well) after VIDEO_TS was swapped already.
    const std::string longName = std::string(255 - 16, 'd') + ".iso";
    const fs::path built = out_ / ".kestrel-build-test";
    const std::vector<DiscPart> parts = {{built / "VIDEO_TS", out_ / "VIDEO_TS"}, {built / "disc.iso", out_ / longName}};
    writeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO", "old");
    writeFile(out_ / longName, "old iso");
    writeFile(built / "VIDEO_TS/VIDEO_TS.IFO", "new");

    // Nothing built for the ISO: the build failed before it.
    std::string error;
    EXPECT_FALSE(swapIn(parts, error));
    EXPECT_NE(error.find("nothing was built for"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "old");

    writeFile(built / "disc.iso", "new iso");
    EXPECT_FALSE(swapIn(parts, error));
    EXPECT_NE(error.find("could not move the previous"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "old");   // rolled back
    EXPECT_EQ(readWholeFile(built / "VIDEO_TS/VIDEO_TS.IFO"), "new");
    EXPECT_EQ(readWholeFile(built / "disc.iso"), "new iso");
    EXPECT_EQ(readWholeFile(out_ / longName), "old iso");
    EXPECT_FALSE(fs::exists(asidePath(out_ / "VIDEO_TS")));
}

TEST_F(Rebuild, RecoversASwapThatWasCutOff)
{
    const fs::path video = out_ / "VIDEO_TS";
    const fs::path iso = out_ / "disc.iso";
    // Cut off after the old VIDEO_TS went aside; the ISO had been swapped already, and the
    // record written before the swap holds the old image beside the new one.
    writeFile(asidePath(video) / "VIDEO_TS.IFO", "old");
    writeFile(asidePath(iso), "old iso");
    OutputRecord record;
    record.add("disc.iso", *identityOf(asidePath(iso)));
    writeFile(iso, "new iso");
    record.add("disc.iso", *identityOf(iso));
    EXPECT_TRUE(recoverInterruptedSwap(out_, record, {video, iso}).empty());
    EXPECT_EQ(readWholeFile(video / "VIDEO_TS.IFO"), "old");
    EXPECT_EQ(readWholeFile(iso), "new iso");
    EXPECT_FALSE(fs::exists(asidePath(video)));
    EXPECT_FALSE(fs::exists(asidePath(iso)));
    EXPECT_EQ(ownership(out_, record, "disc.iso"), Ownership::Ours);
}

}  // namespace
}  // namespace kestrel::dvd
