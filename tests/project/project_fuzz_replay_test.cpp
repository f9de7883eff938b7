// Replays the disc project fuzz target's seeds, and the inputs it once stumbled on, through its
// entry point, so that each stays fixed.
#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "exercise/project_exercise.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

TEST(ProjectFuzzReplay, SeedsAndKeptInputs)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::map<std::string, std::string> outcomes;
    for (const fs::path& folder : {fs::path(source) / "fuzz/project_seeds", fs::path(source) / "tests/project/crashers"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            QFile in(QString::fromStdString(entry.path().string()));
            const std::string bytes = in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
            outcomes[entry.path().filename().string()] =
                exerciseProject(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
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
