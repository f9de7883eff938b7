/*
 * Exercises the text buffer that output lines are built in: chained assigning and appending of
 * characters, texts and numbers, then long contents, then the forms for colours, rectangles and
 * links derived from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "generate/text_buffer.h"

namespace kestrel {
namespace {

TEST(TextBuffer, StartsEmptyAndChainsAssignAndAppend)
{
    TextBuffer buffer;
    EXPECT_STREQ(buffer.text(), "");
    buffer.assign("bkbmp").append(' ').append("DSC_BG.bmp");
    EXPECT_STREQ(buffer.text(), "bkbmp DSC_BG.bmp");
    buffer.assign('\n');
    EXPECT_EQ(std::string(buffer.text()), "\n");
    // The literal 0 must be taken as a number and add a digit.
    EXPECT_STREQ(TextBuffer("x").append(-25).append(0).text(), "x-250");
    // Written as a difference because 2147483648 does not fit a 32-bit int.
    EXPECT_STREQ(TextBuffer(std::int32_t{-2147483647 - 1}).text(), "-2147483648");
    EXPECT_STREQ(TextBuffer().assign(std::int32_t{720}).text(), "720");
}

TEST(TextBuffer, AppendsItsOwnText)
{
    TextBuffer buffer("ab");
    // The source lies inside the buffer that is growing, so it must survive a move of the storage.
    buffer.append(buffer.text());
    EXPECT_STREQ(buffer.text(), "abab");
}

TEST(TextBuffer, HoldsTextBeyondSixteenBitLengths)
{
    TextBuffer buffer;
    // 40000 passes the signed 16-bit limit of 32767; the 100000 below passes the unsigned one of
    // 65535.
    for (int i = 0; i < 40000; ++i) {
        buffer.append('a');
    }
    buffer.append("end");
    EXPECT_EQ(buffer.length(), 40003u);
    EXPECT_STREQ(buffer.text() + 40000, "end");

    const std::string long_text(100000, 'z');
    buffer.assign(long_text.c_str()).append(7);
    EXPECT_EQ(std::string(buffer.text()), long_text + "7");
}

TEST(TextBuffer, FormsOfColourRectangleAndNavigation)
{
    EXPECT_STREQ(ColorText(RgbTriple{0, 0, 0}).text(), "0 0 0");
    EXPECT_STREQ(ColorText(RgbTriple{255, 0, 128}).text(), "255 0 128");
    EXPECT_STREQ(RectText(Rect16{-1, -1, -1, -1}).text(), "-1 -1 -1 -1");
    EXPECT_STREQ(RectText(Rect16{150, 80, 190, 300}).text(), "80 300 150 190");
    // Edges are not put in order: a right of -7 stays behind a left of 5.
    EXPECT_STREQ(RectText(Rect16{-32768, 5, 32767, -7}).text(), "5 -7 -32768 32767");
    EXPECT_STREQ(NavLinksText(NavLinks{0, 0, 34, 34}).text(), "1 n 1 n");
    EXPECT_STREQ(NavLinksText(NavLinks{35, 9, 33, 1}).text(), "p 34 10 2");
}

}  // namespace
}  // namespace kestrel
