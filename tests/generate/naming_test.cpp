/*
 * Pins the names of the generated files and the short button names used inside the text, from the
 * id through the stem to the full path. Ids below 34 turn into numbers one higher; the ids after
 * them have words or letters. The names are built in a text buffer, and the last test joins them
 * to a folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "generate/output_naming.h"

namespace kestrel {
namespace {

std::string stem(ButtonId id)
{
    TextBuffer b;
    buttonFileStem(id, b);
    // text() points into the local buffer; the std::string result copies it before the buffer is
    // gone.
    return b.text();
}
std::string textName(ButtonId id)
{
    TextBuffer b;
    buttonTextName(id, b);
    return b.text();
}

TEST(OutputNaming, ButtonStemsAndTextNames)
{
    struct Case {
        ButtonId id;
        const char* stem;
        const char* name;
    };
    const Case cases[] = {
        {0, "btn1", "1"}, {4, "btn5", "5"}, {9, "btn10", "10"}, {33, "btn34", "34"},
        {34, "next", "n"}, {35, "prev", "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(stem(c.id), c.stem);
        EXPECT_EQ(textName(c.id), c.name);
    }
    EXPECT_EQ(stem(36), "main");
}

TEST(OutputNaming, FileNames)
{
    // One buffer serves all the calls, so each function must replace the text and not append to
    // it.
    TextBuffer b;
    groupListFileName(b);
    EXPECT_STREQ(b.text(), "GroupList.txt");
    groupFileName(1, b);
    EXPECT_STREQ(b.text(), "GP1.txt");
    // Above 2147483647, so the number must be formatted as unsigned; as a signed 32-bit value it
    // would read -294967296.
    groupFileName(4000000000u, b);
    EXPECT_STREQ(b.text(), "GP4000000000.txt");
    backgroundFileName(b);
    EXPECT_STREQ(b.text(), "DSC_BG.bmp");
    subpictureFileName(b);
    EXPECT_STREQ(b.text(), "DSC_SP.bmp");
    buttonArtFileName(0, b);
    EXPECT_STREQ(b.text(), "btn1plusBG.bmp");
    buttonArtFileName(34, b);
    EXPECT_STREQ(b.text(), "nextplusBG.bmp");
    buttonArtFileName(36, b);
    EXPECT_STREQ(b.text(), "mainplusBG.bmp");
    buttonMaskFileName(11, b);
    EXPECT_STREQ(b.text(), "btn12plusMASK.bmp");
    buttonMaskFileName(35, b);
    EXPECT_STREQ(b.text(), "prevplusMASK.bmp");
    thumbnailFileName(2, b);
    EXPECT_STREQ(b.text(), "btn3thumMASK.bmp");
    thumbnailFileName(34, b);
    EXPECT_STREQ(b.text(), "nextthumMASK.bmp");
}

TEST(OutputNaming, JoinsFolderAndNameWithThePlatformSeparator)
{
    const std::filesystem::path folder = std::filesystem::path("Menus") / "page one";
    const FileSpec spec = outputFileSpec(FileSpec{folder}, "GP1.txt");
    EXPECT_EQ(spec.path, folder / "GP1.txt");
    EXPECT_EQ(spec.path.filename(), "GP1.txt");
    EXPECT_EQ(spec.path.parent_path(), folder);

    // A folder that already ends in a separator gets no second one.
    std::string withSeparator = pathToUtf8(folder);
    // The separator has the path's own character type, which is wide on Windows, hence the cast.
    withSeparator += char(std::filesystem::path::preferred_separator);
    FileSpec trailing;
    // ASSERT, because the checks below make no sense without the parsed folder.
    ASSERT_TRUE(pathToFileSpec(withSeparator, trailing));
    EXPECT_EQ(outputFileSpec(trailing, "GP1.txt").path.lexically_normal(),
              (folder / "GP1.txt").lexically_normal());
    // Paths compare by their parts, so a doubled separator could pass the check above; comparing
    // the strings would show it.
    EXPECT_EQ(pathToUtf8(outputFileSpec(trailing, "GP1.txt").path), withSeparator + "GP1.txt");

    EXPECT_EQ(thumbnailFileSpec(FileSpec{folder}, 1).path, folder / "btn2thumMASK.bmp");
    EXPECT_EQ(groupListFileSpec(FileSpec{folder}).path, folder / "GroupList.txt");

    // No folder, no file.
    EXPECT_TRUE(outputFileSpec(FileSpec{}, "GP1.txt").empty());
}

}  // namespace
}  // namespace kestrel
