/*
 * Turns paths into a FileSpec and back to check that UTF-8 names return unchanged and that an
 * empty path leaves no file.
 */
#include <gtest/gtest.h>

#include "imaging/file_spec.h"

namespace kestrel {
namespace {

TEST(FileSpec, Utf8NamesSurviveTheRoundTrip)
{
    for (const std::string name : {"/tmp/menü ボタン.bmp", "relative/Über/файл.psd", "plain.txt"}) {
        FileSpec spec;
        ASSERT_TRUE(pathToFileSpec(name, spec));
        EXPECT_FALSE(spec.empty());
        std::string back;
        ASSERT_TRUE(fileSpecToPath(spec, back));
        EXPECT_EQ(back, name);
    }
}

TEST(FileSpec, EmptyPathMeansNoFile)
{
    FileSpec spec;
    ASSERT_TRUE(pathToFileSpec("x", spec));
    // The spec already holds a name, so the failing call has to clear it.
    EXPECT_FALSE(pathToFileSpec("", spec));
    EXPECT_TRUE(spec.empty());
    std::string out = "stale";
    EXPECT_FALSE(fileSpecToPath(spec, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kestrel
