// The menu assets written into their folder as a whole set or not at all.

#include <gtest/gtest.h>

#include <sys/mount.h>


#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyze.h"
#include "generate/asset_set.h"
#include "generate/format_record.h"
#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

using testing::FileState;
using testing::fileState;
using testing::readWholeFile;
using testing::writeWholeFile;

class AssetSet : public ::testing::Test {
protected:
    fs::path base() const { return scratch_.path(); }
    FileSpec designSpec() const { return FileSpec{base() / "menu.psd"}; }
    FileSpec folder() const { return FileSpec{base() / "out"}; }

    MenuDesign analysed(const testing::MenuFixture& fixture)
    {
        testing::writeMenuFixture(fixture, designSpec().path);
        MenuDesign design;
        std::string reason;
        EXPECT_TRUE(analyzeDesign(designSpec(), design, &reason)) << reason;
        return design;
    }

    std::map<std::string, FileState> folderState() const
    {
        std::map<std::string, FileState> state;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder().path)) {
            state[entry.path().filename().string()] = entry.is_regular_file() ? fileState(entry.path()) : FileState{};
        }
        return state;
    }

    testing::ScratchFolder scratch_;
};

// The names foreseen are the files written, in the order they are put in, also for a thumbnail
// whose button is missing (its mask is still written); the record holds the design's frame.
TEST_F(AssetSet, TheNamesAreTheFilesWrittenAndTheRecordIsTheFrame)
{
    testing::MenuFixture orphan = testing::menuFixture();
    orphan.thumbnailAreas = testing::keyColorLayer("Thumbnail areas", {{1, 230, 340, 310, 460}, {6, 20, 20, 60, 80}});
    testing::MenuFixture pal = testing::menuFixture(720, 576);
    for (const auto& [what, fixture] :
         {std::pair{"the fixture", testing::menuFixture()}, std::pair{"a thumbnail without its button", orphan},
          std::pair{"a PAL design", pal}}) {
        SCOPED_TRACE(what);
        fs::remove_all(folder().path);
        fs::create_directories(folder().path);
        MenuDesign design = analysed(fixture);
        const std::vector<std::string> names = assetSetNames(design);
        const DesignFrame frame = design.frame;
        const AssetSetResult set = writeAssetSet(designSpec(), folder(), design);
        ASSERT_TRUE(set.complete()) << set.failures.front().fileName << ": " << set.failures.front().reason;
        EXPECT_EQ(set.written, names);
        EXPECT_EQ(set.written.front(), "GroupList.txt");
        EXPECT_EQ(set.written.back(), "GP1.txt");
        EXPECT_EQ(folderState().size(), names.size()) << "the set and nothing else";
        EXPECT_EQ(readWholeFile(folder().path / kFormatRecordName), formatRecordText(frame));
    }
}

// A file of the set replaced in its place keeps the permissions it had, as writing over it kept
// them; a new one gets the usual ones.
TEST_F(AssetSet, AReplacedFileKeepsItsPermissions)
{
    fs::create_directories(folder().path);
    writeWholeFile(folder().path / "GP1.txt", "old");
    fs::permissions(folder().path / "GP1.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    MenuDesign design = analysed(testing::menuFixture());
    ASSERT_TRUE(writeAssetSet(designSpec(), folder(), design).complete());
    EXPECT_NE(readWholeFile(folder().path / "GP1.txt"), "old");
    EXPECT_EQ(fs::status(folder().path / "GP1.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::status(folder().path / "DSC_BG.bmp").permissions() & fs::perms::owner_write, fs::perms::owner_write);

    // No folder to write into: every file named, nothing written anywhere.
    const AssetSetResult none = writeAssetSet(designSpec(), FileSpec{}, design);
    ASSERT_EQ(none.failures.size(), assetSetNames(design).size());
    EXPECT_EQ(none.failures.front().reason, "there is no output folder");
    EXPECT_TRUE(none.written.empty());
}

// A file of the set that cannot be moved into its place (a file mounted there) after others
// went in: those are put back, and the folder is as it was, the previous set and the user's file.
TEST_F(AssetSet, AMoveThatFailsPutsBackWhatWentIn)
{
    fs::create_directories(folder().path);
    MenuDesign design = analysed(testing::menuFixture());
    ASSERT_TRUE(writeAssetSet(designSpec(), folder(), design).complete());
    writeWholeFile(folder().path / "notes.txt", "mine");
    const fs::path pinned = folder().path / "btn1plusBG.bmp";   // after GroupList.txt, the record and both pictures
    if (::mount(pinned.c_str(), pinned.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "cannot mount a file on a file here (" << std::strerror(errno) << "); that needs root";
    }
    const auto before = folderState();
    design = analysed(testing::menuFixture());
    const AssetSetResult set = writeAssetSet(designSpec(), folder(), design);
    const std::map<std::string, FileState> after = folderState();
    ::umount(pinned.c_str());
    ASSERT_EQ(set.failures.size(), 1u);
    EXPECT_EQ(set.failures.front().fileName, "btn1plusBG.bmp");
    EXPECT_TRUE(set.written.empty());
    EXPECT_EQ(set.heldBack, assetSetNames(design).size() - 1);
    EXPECT_TRUE(after == before) << "the files moved in before it were not put back";
}

}  // namespace
}  // namespace kestrel
