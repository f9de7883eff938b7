// Replays the seeds of kestrel dvd's fuzz targets through their entry points, each seed with the
// outcome it was written for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exercise/dvd_exercise.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

using Exercise = std::function<std::string(const std::uint8_t*, std::size_t)>;

// What each seed gives; the exercise aborts the test on a broken promise. The inputs the targets
// once stumbled on are replayed by KeptCrashFiles.
std::map<std::string, std::string> replay(const std::string& name, const Exercise& exercise)
{
    std::map<std::string, std::string> outcomes;
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    if (source == nullptr) {
        return outcomes;
    }
    const std::vector<fs::path> files = testing::filesIn(fs::path(source) / "fuzz" / (name + "_seeds"));
    EXPECT_FALSE(files.empty()) << name << " has no seeds";
    for (const fs::path& file : files) {
        const std::string bytes = testing::readWholeFile(file);
        outcomes[file.filename().string()] = exercise(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return outcomes;
}

TEST(DvdFuzzReplay, OptionValues)
{
    const std::map<std::string, std::string> outcomes = replay("disc_options", exerciseDiscOptions);
    EXPECT_EQ(outcomes.at("title-at-time"), "accepted");
    EXPECT_EQ(outcomes.at("title-malformed"), "refused");
    EXPECT_EQ(outcomes.at("chapters"), "accepted");
    for (const char* seed : {"menu-audio-all", "menu-audio-page", "play-all", "subtitles-language"}) {
        EXPECT_EQ(outcomes.at(seed), "accepted") << seed;
    }
}

TEST(DvdFuzzReplay, ToolReports)
{
    const std::map<std::string, std::string> outcomes = replay("tool_reports", exerciseToolReports);
    for (const auto& [file, outcome] : outcomes) {
        EXPECT_EQ(outcome.rfind("read: ", 0), 0u) << file << ": " << outcome;
    }
    EXPECT_EQ(outcomes.at("ffprobe-dvd.json"), "read: 1 sound, 0 subtitle (0 forced), 0 chapter marks");
    // ffprobe's own report of a film in two languages with three subtitle tracks, one forced.
    EXPECT_EQ(outcomes.at("ffprobe-film-streams.json"), "read: 2 sound, 3 subtitle (1 forced), 2 chapter marks");
}

TEST(DvdFuzzReplay, AssetFolders)
{
    const std::map<std::string, std::string> outcomes = replay("asset_folder", exerciseAssetFolder);
    EXPECT_EQ(outcomes.at("truncated-header").rfind("refused: ", 0), 0u) << outcomes.at("truncated-header");
    // Pages of the frame's size (RLE pictures, small enough for the target's inputs) reach every
    // picture and what the page's kit makes of them.
    EXPECT_EQ(outcomes.at("ntsc-page"), "read 20 pictures, 720 x 480");
    EXPECT_EQ(outcomes.at("pal-page"), "read 20 pictures, 720 x 576");
    EXPECT_EQ(outcomes.at("folded-colours"), "read 20 pictures, 720 x 480, 72000 pixels of no slot colour");
    EXPECT_EQ(outcomes.at("huge-thumbnail").rfind("refused: btn1thumMASK.bmp: GP1.txt's rectangle makes it 2000 x 30000", 0),
              0u)
        << outcomes.at("huge-thumbnail");
    // The format record read strictly, and a good one passed on to the pictures.
    const struct {
        const char* seed;
        const char* outcome;   // how it starts
    } records[] = {
        {"record-pal-wide", "refused: DSC_BG.bmp"},
        {"record-crlf-blanks", "refused: DSC_BG.bmp"},
        {"record-standard-differs", "refused: KestrelFormat.txt: it says PAL, but DSC_BG.bmp is 720 × 480 (NTSC)"},
        {"record-unknown-key", "refused: KestrelFormat.txt: line 4: unknown key 'pan-scan'"},
        {"record-newer", "refused: KestrelFormat.txt: line 1: the folder was written by a newer Kestrel (format 2"},
    };
    for (const auto& [seed, outcome] : records) {
        EXPECT_EQ(outcomes.at(seed).rfind(outcome, 0), 0u) << seed << ": " << outcomes.at(seed);
    }
}

TEST(DvdFuzzReplay, OutputRecords)
{
    // The true line of Kestrel's own file is added to every input: it alone goes, unless the
    // record is of an earlier kind (names alone), by which nothing is removed and every planned
    // file is in the way. The user's file, the link and the file behind the linked folder are in
    // the way whatever the record says, and neither the VIDEO_TS holding a file of the user's nor
    // the user's image may be replaced.
    for (const auto& [file, outcome] : replay("output_record", exerciseOutputRecord)) {
        EXPECT_EQ(outcome, file == "older-record" ? "removed 0; in the way 5; replaceable: VIDEO_TS no, image no"
                                                  : "removed 1; in the way 3; replaceable: VIDEO_TS no, image no")
            << file;
    }
}

TEST(DvdFuzzReplay, SubtitleFiles)
{
    const std::map<std::string, std::string> outcomes = replay("subtitles", exerciseSubtitles);
    EXPECT_EQ(outcomes.at("two-cues.srt"), "cues 2");
    EXPECT_EQ(outcomes.at("voices.vtt"), "cues 2");
    EXPECT_EQ(outcomes.at("broken.srt").rfind("refused: line 2: ", 0), 0u) << outcomes.at("broken.srt");
}

TEST(DvdFuzzReplay, DvdSubpictures)
{
    const std::map<std::string, std::string> outcomes = replay("dvd_subpictures", exerciseDvdSubpictures);
    EXPECT_EQ(outcomes.at("two-units"), "pictures 2, skipped 0");
    EXPECT_EQ(outcomes.at("no-palette"), "pictures 1, skipped 0");
    EXPECT_EQ(outcomes.at("cut-short"), "pictures 0, skipped 1");
}

TEST(DvdFuzzReplay, BluraySubtitles)
{
    const std::map<std::string, std::string> outcomes = replay("pgs_subtitles", exercisePgsSubtitles);
    EXPECT_EQ(outcomes.at("two-cues.sup"), "pictures 2, skipped 0");
    EXPECT_EQ(outcomes.at("cropped-sd.sup"), "pictures 1, skipped 0");
    EXPECT_EQ(outcomes.at("cut-short.sup").rfind("pictures 0, skipped ", 0), 0u) << outcomes.at("cut-short.sup");
}

}  // namespace
}  // namespace kestrel
