// The design changes under the program between analysis and generation: generation reports
// every picture it could not draw, still writes the text files, and does not crash.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// The change gets the path of an intact design and alters it on disk. The name becomes part of the
// test's name, so it may hold only characters GoogleTest accepts there.
struct Swap {
    const char* name;
    std::function<void(const fs::path&)> change;
};

const Swap kSwaps[] = {
    {"Removed", [](const fs::path& p) { fs::remove(p); }},
    {"EmptiedOut", [](const fs::path& p) { writeBytes(p, {}); }},
    {"CutInHalf", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
    {"ReplacedByAFolder",
     [](const fs::path& p) {
         // The file has to go first, because create_directory fails where a regular file has the
         // same name.
         fs::remove(p);
         fs::create_directory(p);
     }},
};

class DesignChangedBeforeGeneration : public ::testing::TestWithParam<Swap> {};

TEST_P(DesignChangedBeforeGeneration, PicturesReportedTextWritten)
{
    ScratchFolder scratch;
    const fs::path design = scratch / "design.psd";
    const fs::path out = scratch / "out";
    writeBytes(design, smallDesign());
    fs::create_directories(out);
    FileSpec designSpec;
    FileSpec folderSpec;
    pathToFileSpec(design.string(), designSpec);
    pathToFileSpec(out.string(), folderSpec);

    MenuDesign menu;
    std::string reason;
    // Analysis must succeed on the intact file, otherwise the failures below would not come from
    // the change.
    ASSERT_TRUE(analyzeDesign(designSpec, menu, &reason)) << reason;
    GetParam().change(design);

    std::vector<std::string> written;
    const std::vector<OutputFailure> failures = generateMenuAssets(designSpec, folderSpec, menu, &written);

    // Compares names and order, so a picture listed as written would fail here too.
    EXPECT_EQ(written, (std::vector<std::string>{"GroupList.txt", "GP1.txt"}));
    // A set, so a picture reported twice counts once: 1 background + 1 subpicture + 4 artworks + 4
    // masks + 1 thumbnail = 11 names.
    std::set<std::string> failed;
    for (const OutputFailure& f : failures) {
        failed.insert(f.fileName);
        EXPECT_NE(f.reason.find("design"), std::string::npos) << f.fileName << ": " << f.reason;
    }
    // Background, subpicture, artwork and mask of each of the 4 buttons, 1 thumbnail.
    EXPECT_EQ(failed.size(), 11u);
    EXPECT_TRUE(failed.count("DSC_BG.bmp") == 1 && failed.count("DSC_SP.bmp") == 1);
    // A reported picture must not leave a partial or empty file in the output folder.
    for (const std::string& name : failed) {
        EXPECT_FALSE(fs::exists(out / name)) << name << " was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, DesignChangedBeforeGeneration, ::testing::ValuesIn(kSwaps),
                         [](const ::testing::TestParamInfo<Swap>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace kestrel::testing
