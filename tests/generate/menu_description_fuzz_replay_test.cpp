// Replays the fuzz target's seeds and the inputs it once stumbled on through its entry point,
// so that each stays fixed: every seed reads and comes back unchanged from its written form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exercise/menu_description_exercise.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const char* folder)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    return source == nullptr ? std::vector<fs::path>{} : testing::filesIn(fs::path(source) / folder);
}

std::string exercise(const std::string& bytes)
{
    return exerciseMenuDescription(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(MenuDescriptionFuzzReplay, SeedsReadAndRoundTrip)
{
    const std::vector<fs::path> seeds = filesIn("fuzz/menu_description_seeds");
    if (seeds.empty()) {
        GTEST_SKIP() << "no seeds (KESTREL_SOURCE_DIR unset)";
    }
    for (const fs::path& seed : seeds) {
        EXPECT_EQ(exercise(testing::readWholeFile(seed)), "read") << seed.filename();
    }
}

// The kept inputs of the target are replayed with every other folder of kept inputs
// (KeptCrashFiles in tests/hostile).
TEST(MenuDescriptionFuzzReplay, HostileTextRunsCleanly)
{
    // A binary file, a field of a million digits, a line of a million blanks: refused with a
    // reason (the exercise aborts otherwise).
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        binary[i] = char(i * 37);
    }
    EXPECT_EQ(exercise(binary).rfind("refused: line 1: ", 0), 0u);
    EXPECT_EQ(exercise("fontsize " + std::string(1000000, '9') + "\n"),
              "refused: line 1: '" + std::string(1000000, '9') + "' is out of range for a text size (0 to 255)");
    EXPECT_EQ(exercise(std::string(1000000, ' ') + "\n"), "refused: the file has no 'bkbmp' line");
    EXPECT_EQ(exercise(""), "refused: the file has no 'bkbmp' line");
}

}  // namespace
}  // namespace kestrel
