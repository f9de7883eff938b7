// Replays the seeds of kestrel dvd's fuzz targets, and the inputs they once stumbled on, through
// their entry points, so that each stays fixed.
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

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// What each seed and kept input gives; the exercise aborts the test on a broken promise.
std::map<std::string, std::string> replay(const std::string& name, const Exercise& exercise)
{
    std::map<std::string, std::string> outcomes;
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    if (source == nullptr) {
        return outcomes;
    }
    std::vector<fs::path> files = filesIn(fs::path(source) / "fuzz" / (name + "_seeds"));
    EXPECT_FALSE(files.empty()) << name << " has no seeds";
    for (const fs::path& kept : filesIn(fs::path(source) / "tests/dvd/crashers" / name)) {
        files.push_back(kept);
    }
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
    for (const auto& [file, outcome] : replay("tool_reports", exerciseToolReports)) {
        EXPECT_EQ(outcome, "read") << file;
    }
}

TEST(DvdFuzzReplay, AssetFolders)
{
    const std::map<std::string, std::string> outcomes = replay("asset_folder", exerciseAssetFolder);
    EXPECT_EQ(outcomes.at("truncated-header").rfind("refused: ", 0), 0u) << outcomes.at("truncated-header");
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
    // record is of an earlier kind (names alone), by which nothing is removed.
    for (const auto& [file, outcome] : replay("output_record", exerciseOutputRecord)) {
        EXPECT_EQ(outcome, file == "older-record" ? "removed 0" : "removed 1") << file;
    }
}

TEST(DvdFuzzReplay, SubtitleFiles)
{
    const std::map<std::string, std::string> outcomes = replay("subtitles", exerciseSubtitles);
    EXPECT_EQ(outcomes.at("two-cues.srt"), "cues 2");
    EXPECT_EQ(outcomes.at("voices.vtt"), "cues 2");
    EXPECT_EQ(outcomes.at("broken.srt").rfind("refused: line 2: ", 0), 0u) << outcomes.at("broken.srt");
}

}  // namespace
}  // namespace kestrel
