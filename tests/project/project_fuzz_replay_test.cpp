// Replays the disc project fuzz target's seeds through its entry point, each with the outcome it
// was written for. The inputs it once stumbled on are replayed by KeptCrashFiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "exercise/project_exercise.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

TEST(ProjectFuzzReplay, Seeds)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::map<std::string, std::string> outcomes;
    for (const fs::path& file : testing::filesIn(fs::path(source) / "fuzz/project_seeds")) {
        const std::string bytes = testing::readWholeFile(file);
        outcomes[file.filename().string()] =
            exerciseProject(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    ASSERT_FALSE(outcomes.empty()) << "no seeds in fuzz/project_seeds";
    EXPECT_EQ(outcomes.at("full.kdisc"), "opened");
    EXPECT_EQ(outcomes.at("crlf-absolute.kdisc"), "opened");
    const std::string refused = "refused: /nonexistent-kestrel-project/disc.kdisc:";
    EXPECT_EQ(outcomes.at("refused-values.kdisc").rfind(refused + "4: titles: ", 0), 0u)
        << outcomes.at("refused-values.kdisc");
    EXPECT_EQ(outcomes.at("newer.kdisc").rfind(refused + "1: ", 0), 0u) << outcomes.at("newer.kdisc");
    EXPECT_EQ(outcomes.at("other-types.kdisc").rfind(refused + "2: ", 0), 0u) << outcomes.at("other-types.kdisc");
    EXPECT_EQ(outcomes.at("refused-menus.kdisc").rfind(refused + "2: play-all: ", 0), 0u)
        << outcomes.at("refused-menus.kdisc");
}

}  // namespace
}  // namespace kestrel
