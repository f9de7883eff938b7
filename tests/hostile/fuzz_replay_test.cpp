// Replays the inputs the fuzz targets once stumbled on through both fuzz entry points (the
// reader alone, and analysis with generation), so that each stays fixed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercise/generate_exercise.h"
#include "exercise/psd_exercise.h"
#include "tests/hostile/hostile_files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> keptInputs()
{
    std::vector<fs::path> files;
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    if (source == nullptr) {
        return files;
    }
    for (const char* folder : {"tests/hostile/crashers", "tests/psd/crashers"}) {
        const fs::path dir = fs::path(source) / folder;
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().extension() != ".md") {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

TEST(FuzzReplay, KeptInputsRunCleanlyThroughBothTargets)
{
    const std::vector<fs::path> files = keptInputs();
    if (files.empty()) {
        GTEST_SKIP() << "no kept inputs (KESTREL_SOURCE_DIR unset or the folders are empty)";
    }
    for (const fs::path& file : files) {
        const Bytes bytes = readBytes(file);
        const std::string reader = psd::exercisePsd(bytes.data(), bytes.size());
        const std::string pipeline = exerciseGenerate(bytes.data(), bytes.size());
        std::printf("[ kept ] %s: %s | %s\n", file.filename().c_str(),
                    reader.empty() ? "reads" : reader.c_str(), pipeline.c_str());
    }
}

TEST(FuzzReplay, SoundDesignGeneratesEverything)
{
    const Bytes bytes = smallDesign();
    EXPECT_EQ(exerciseGenerate(bytes.data(), bytes.size()), "generated");
}

}  // namespace
}  // namespace kestrel::testing
