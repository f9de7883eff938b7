// Replays every folder of inputs the fuzz targets once stumbled on (tests/.../crashers, or a
// folder for each target inside one) through the entry points of the targets that read such
// inputs, so that each stays fixed. A finding goes into its target's folder; a new folder of
// findings goes into the table below, which the first test holds to every crashers folder of
// the tree.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercise/dvd_exercise.h"
#include "exercise/generate_exercise.h"
#include "exercise/menu_description_exercise.h"
#include "exercise/project_exercise.h"
#include "exercise/psd_exercise.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// A fuzz target's entry point: what it made of the input, or an abort where a promise broke.
struct Target {
    const char* name;
    std::string (*exercise)(const std::uint8_t* data, std::size_t size);
};

const Target kReader{"reader", psd::exercisePsd};
const Target kPipeline{"analysis and generation", exerciseGenerate};
const Target kMenuDescription{"menu description", exerciseMenuDescription};
const Target kDiscOptions{"kestrel dvd's option values", exerciseDiscOptions};
const Target kToolReports{"ffprobe's report and ffmpeg's progress", exerciseToolReports};
const Target kAssetFolder{"an asset folder", exerciseAssetFolder};
const Target kOutputRecord{"OUTDIR's record", exerciseOutputRecord};
const Target kSubtitles{"a subtitle file", exerciseSubtitles};
const Target kDvdSubpictures{"a DVD subtitle track", exerciseDvdSubpictures};
const Target kPgsSubtitles{"Blu-ray subtitles", exercisePgsSubtitles};
const Target kProject{"a disc project", exerciseProject};

struct KeptFolder {
    const char* folder;   // in the source tree; a folder starts with its first finding
    std::vector<Target> targets;
};

// A design that crashed the reader is replayed through the pipeline too, which reads it the
// same way, and the other way round.
const std::vector<KeptFolder>& keptFolders()
{
    static const std::vector<KeptFolder> folders = {
        {"tests/psd/crashers", {kReader, kPipeline}},
        {"tests/hostile/crashers", {kReader, kPipeline}},
        {"tests/generate/menu_description_crashers", {kMenuDescription}},
        {"tests/dvd/crashers/disc_options", {kDiscOptions}},
        {"tests/dvd/crashers/tool_reports", {kToolReports}},
        {"tests/dvd/crashers/asset_folder", {kAssetFolder}},
        {"tests/dvd/crashers/output_record", {kOutputRecord}},
        {"tests/dvd/crashers/subtitles", {kSubtitles}},
        {"tests/dvd/crashers/dvd_subpictures", {kDvdSubpictures}},
        {"tests/dvd/crashers/pgs_subtitles", {kPgsSubtitles}},
        {"tests/project/crashers", {kProject}},
    };
    return folders;
}

fs::path sourceDir()
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    return source != nullptr ? fs::path(source) : fs::path();
}

TEST(KeptCrashFiles, EveryFolderOfTheTreeIsReplayed)
{
    if (sourceDir().empty()) {
        GTEST_SKIP() << "KESTREL_SOURCE_DIR is not set";
    }
    std::set<std::string> listed;
    for (const KeptFolder& kept : keptFolders()) {
        listed.insert(kept.folder);
    }
    const auto expectListed = [&](const fs::path& folder) {
        const std::string relative = fs::relative(folder, sourceDir()).generic_string();
        EXPECT_EQ(listed.count(relative), 1u) << relative << " is not replayed: add it to keptFolders()";
    };
    for (const char* top : {"tests", "fuzz"}) {
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir() / top)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory() || name.size() < 8 || name.compare(name.size() - 8, 8, "crashers") != 0) {
                continue;
            }
            // A crashers folder of folders holds one for each target.
            bool ofFolders = false;
            for (const auto& inside : fs::directory_iterator(entry.path())) {
                if (inside.is_directory()) {
                    ofFolders = true;
                    expectListed(inside.path());
                }
            }
            if (!ofFolders) {
                expectListed(entry.path());
            }
        }
    }
}

TEST(KeptCrashFiles, EveryFileRunsCleanlyThroughItsTargets)
{
    if (sourceDir().empty()) {
        GTEST_SKIP() << "KESTREL_SOURCE_DIR is not set";
    }
    int replayed = 0;
    for (const KeptFolder& kept : keptFolders()) {
        const fs::path dir = sourceDir() / kept.folder;
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const fs::path& file : filesIn(dir)) {
            const Bytes bytes = readBytes(file);
            for (const Target& target : kept.targets) {
                const std::string said = target.exercise(bytes.data(), bytes.size());
                std::printf("[ kept ] %s/%s, %s: %s\n", kept.folder, file.filename().c_str(), target.name,
                            said.empty() ? "read" : said.c_str());
            }
            ++replayed;
        }
    }
    std::printf("replayed %d kept inputs\n", replayed);
}

TEST(FuzzReplay, SoundDesignGeneratesEverything)
{
    const Bytes bytes = smallDesign();
    EXPECT_EQ(exerciseGenerate(bytes.data(), bytes.size()), "generated");
}

}  // namespace
}  // namespace kestrel::testing
