#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/output_record.h"
#include "tests/support/files.h"

namespace kestrel::dvd {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Rebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        out_ = fs::path(dir_.path().toStdString()) / "out";
        fs::create_directories(out_);
    }
    QTemporaryDir dir_;
    fs::path out_;
};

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

TEST_F(Rebuild, RecordRoundTripAndADamagedRecord)
{
    std::string error;
    ASSERT_TRUE(writeOutputRecord(out_, {"page2/menu.png", "a.xml", "a.xml"}, error)) << error;
    EXPECT_EQ(readWholeFile(out_ / kOutputRecordName), "a.xml\npage2/menu.png\n");
    EXPECT_EQ(readOutputRecord(out_), (std::vector<std::string>{"a.xml", "page2/menu.png"}));
    EXPECT_FALSE(fs::exists(out_ / ".kestrel-files.new"));

    EXPECT_FALSE(writeOutputRecord(out_, {"../x"}, error));
    EXPECT_EQ(readOutputRecord(out_).size(), 2U);   // the previous record stays

    writeFile(out_ / kOutputRecordName, "a.xml\r\n../../home/user/film.mp4\n/etc/hosts\n\nb\n");
    std::vector<std::string> rejected;
    EXPECT_EQ(readOutputRecord(out_, &rejected), (std::vector<std::string>{"a.xml", "b"}));
    EXPECT_EQ(rejected, (std::vector<std::string>{"../../home/user/film.mp4", "/etc/hosts"}));

    EXPECT_TRUE(readOutputRecord(out_ / "none").empty());
}

TEST_F(Rebuild, RemovesOnlyOurFilesTheNewBuildNoLongerWrites)
{
    // The previous build: two pages. The user put a note into page3/ and a file beside.
    for (const char* file : {"page1/menu.png", "page2/menu.png", "page3/menu.png",
                             "kit/page3/a.xml", "kit/page1/a.xml", "screens/page3-1.png"}) {
        writeFile(out_ / file, "ours");
    }
    writeFile(out_ / "screens/notes.txt", "the user's");
    writeFile(out_ / "page3/keep-me.txt", "the user's");
    // Outside OUTDIR, named by a damaged record: never touched.
    writeFile(out_.parent_path() / "film.mp4", "the user's film");

    const std::vector<std::string> previous = {
        "page1/menu.png", "page2/menu.png",   "page3/menu.png",      "kit/page3/a.xml",
        "kit/page1/a.xml", "screens/page3-1.png", "../film.mp4", "page4/gone.png"};
    const std::vector<std::string> current = {"page1/menu.png", "page2/menu.png", "kit/page1/a.xml"};
    const StaleRemoval result = removeStaleFiles(out_, previous, current);

    for (const char* gone : {"page3/menu.png", "kit/page3", "screens/page3-1.png"}) {
        EXPECT_FALSE(fs::exists(out_ / gone)) << gone;
    }
    for (const char* kept : {"page1/menu.png", "page2/menu.png", "kit/page1/a.xml",
                             "screens/notes.txt", "page3/keep-me.txt"}) {
        EXPECT_TRUE(fs::exists(out_ / kept)) << kept;
    }
    EXPECT_EQ(readWholeFile(out_.parent_path() / "film.mp4"), "the user's film");
    std::vector<std::string> removed = result.removed;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"kit/page3/", "kit/page3/a.xml", "page3/menu.png",
                                                 "screens/page3-1.png"}));
    EXPECT_TRUE(result.failures.empty());
}

TEST_F(Rebuild, NeverRemovesThroughALinkOrWhatIsNoLongerAFile)
{
    const fs::path elsewhere = out_.parent_path() / "elsewhere";
    writeFile(elsewhere / "menu.png", "not ours any more");
    fs::create_directory_symlink(elsewhere, out_ / "page3");   // page3 is now a link
    fs::create_directories(out_ / "page4/menu.png");           // a folder where our file was
    writeFile(out_ / "target.txt", "the user's");
    fs::create_symlink(out_ / "target.txt", out_ / "page5.png");   // a link where our file was

    const StaleRemoval result =
        removeStaleFiles(out_, {"page3/menu.png", "page4/menu.png", "page5.png"}, {});
    EXPECT_TRUE(result.removed.empty());
    EXPECT_EQ(result.kept.size(), 3U);
    EXPECT_TRUE(fs::exists(elsewhere / "menu.png"));
    EXPECT_TRUE(fs::is_directory(out_ / "page4/menu.png"));
    EXPECT_TRUE(fs::is_symlink(out_ / "page5.png"));
    EXPECT_TRUE(fs::exists(out_ / "target.txt"));
}

TEST_F(Rebuild, SwapsTheNewDiscInAndTheOldOneOut)
{
    const std::vector<fs::path> targets = {out_ / "VIDEO_TS", out_ / "AUDIO_TS", out_ / "disc.iso"};
    writeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO", "old");
    writeFile(out_ / "VIDEO_TS/VTS_02_0.IFO", "old, a title the new disc has not");
    writeFile(out_ / "disc.iso", "old iso");
    // AUDIO_TS did not exist before.
    writeFile(stagingPath(out_ / "VIDEO_TS") / "VIDEO_TS.IFO", "new");
    fs::create_directories(stagingPath(out_ / "AUDIO_TS"));
    writeFile(stagingPath(out_ / "disc.iso"), "new iso");

    std::string error;
    ASSERT_TRUE(swapIn(targets, error)) << error;
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "new");
    EXPECT_FALSE(fs::exists(out_ / "VIDEO_TS/VTS_02_0.IFO"));
    EXPECT_TRUE(fs::is_directory(out_ / "AUDIO_TS"));
    EXPECT_EQ(readWholeFile(out_ / "disc.iso"), "new iso");
    for (const fs::path& target : targets) {
        EXPECT_FALSE(fs::exists(stagingPath(target))) << target;
        EXPECT_FALSE(fs::exists(asidePath(target))) << target;
    }
}

TEST_F(Rebuild, AFailedSwapLeavesTheOldDisc)
{
    // An ISO name so long that its staging name just fits and its aside name does not: the
    // rename of the old ISO fails (for root as well) after VIDEO_TS was swapped already.
    const std::string longName = std::string(255 - 12 - 4, 'd') + ".iso";
    const std::vector<fs::path> targets = {out_ / "VIDEO_TS", out_ / longName};
    writeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO", "old");
    writeFile(out_ / longName, "old iso");
    writeFile(stagingPath(out_ / "VIDEO_TS") / "VIDEO_TS.IFO", "new");

    // Nothing staged for the ISO: the build failed before it.
    std::string error;
    EXPECT_FALSE(swapIn(targets, error));
    EXPECT_NE(error.find("nothing was built for"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "old");

    writeFile(stagingPath(out_ / longName), "new iso");
    ASSERT_EQ(readWholeFile(stagingPath(out_ / longName)), "new iso");
    EXPECT_FALSE(swapIn(targets, error));
    EXPECT_NE(error.find("could not move the previous"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(out_ / "VIDEO_TS/VIDEO_TS.IFO"), "old");   // rolled back
    EXPECT_EQ(readWholeFile(stagingPath(out_ / "VIDEO_TS") / "VIDEO_TS.IFO"), "new");
    EXPECT_EQ(readWholeFile(out_ / longName), "old iso");
    EXPECT_FALSE(fs::exists(asidePath(out_ / "VIDEO_TS")));

    discardStaged(targets);
    EXPECT_FALSE(fs::exists(stagingPath(out_ / "VIDEO_TS")));
    EXPECT_FALSE(fs::exists(stagingPath(out_ / longName)));
    EXPECT_EQ(readWholeFile(out_ / longName), "old iso");
}

TEST_F(Rebuild, RecoversASwapThatWasCutOff)
{
    const fs::path video = out_ / "VIDEO_TS";
    const fs::path iso = out_ / "disc.iso";
    // Cut off after the old VIDEO_TS went aside; the ISO had been swapped already.
    writeFile(asidePath(video) / "VIDEO_TS.IFO", "old");
    writeFile(stagingPath(video) / "VIDEO_TS.IFO", "new");
    writeFile(iso, "new iso");
    writeFile(asidePath(iso), "old iso");
    recoverInterruptedSwap({video, iso});
    EXPECT_EQ(readWholeFile(video / "VIDEO_TS.IFO"), "old");
    EXPECT_EQ(readWholeFile(iso), "new iso");
    EXPECT_FALSE(fs::exists(asidePath(video)));
    EXPECT_FALSE(fs::exists(stagingPath(video)));
    EXPECT_FALSE(fs::exists(asidePath(iso)));
}

}  // namespace
}  // namespace kestrel::dvd
