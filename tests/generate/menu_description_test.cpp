/*
 * Checks the text that writeMenuDescription produces from a MenuDesign, and the OutputFile it is
 * written through. The fixture writes a design to a scratch file and reads the bytes back, so the
 * description tests compare what reached the disk. They start from the shared example and alter
 * its regions, links or styles, then compare either the whole text or the part after the colour
 * blocks. The OutputFile tests stand apart from the fixture and cover replacing an existing file
 * and failing to open one.
 */
#include <gtest/gtest.h>


#include <fstream>
#include <string>

#include "generate/menu_description.h"
#include "generate/output_file.h"
#include "generate/thumbnails.h"
#include "tests/generate/menu_text.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::exampleMenuDesign;
using testing::readWholeFile;

class MenuDescription : public ::testing::Test {
protected:
    std::string textOf(const MenuDesign& design)
    {
        // The same path is used on every call, so a second call in one test replaces the text of
        // the first.
        const std::filesystem::path path = scratch_.path() / "GP1.txt";
        {
            // The inner scope ends the OutputFile's life before the file is read back.
            OutputFile file(FileSpec{path});
            writeMenuDescription(file, design);
            EXPECT_FALSE(file.failed()) << file.errorMessage();
        }
        return readWholeFile(path);
    }

    // Everything after the "actioncolor" block.
    std::string tailOf(const MenuDesign& design)
    {
        const std::string text = textOf(design);
        const std::string marker = "actioncolor 3 ";
        // The + 2 steps over the newline ending the "actioncolor 3" line and the blank line after
        // it. When nothing follows, the position equals the text's size and substr gives an empty
        // string.
        const std::size_t at = text.find('\n', text.find(marker)) + 2;
        return text.substr(at);
    }

    testing::ScratchFolder scratch_;
};

TEST_F(MenuDescription, CompleteExampleByteForByte)
{
    MenuDesign design = exampleMenuDesign();
    // The generator writes the thumbnails' fitted form.
    design.thumbnailRegions.rects[1] = fitThumbnailRect(design.thumbnailRegions.rects[1]);
    EXPECT_EQ(textOf(design), testing::kExampleMenuText);
}

TEST_F(MenuDescription, NoButtonsEndsAfterTheColourBlocksAndMainAreas)
{
    MenuDesign design = exampleMenuDesign();
    for (auto& r : design.buttonRegions.rects) {
        r = Rect16{-1, -1, -1, -1};
    }
    EXPECT_EQ(tailOf(design), "maintext 60 560 400 440\n");
    // With top and bottom both 400 the area is empty, so the "maintext" line goes too.
    design.actionRegions.rects[kButtonMain] = Rect16{400, 60, 400, 560};   // zero height
    const std::string text = textOf(design);
    EXPECT_EQ(tailOf(design), "");
    // The 25 characters are the 23 of the last colour line plus two newlines, which pins the blank
    // line that tailOf skips.
    EXPECT_EQ(text.substr(text.size() - 25), "actioncolor 3 0 0 255 8\n\n");
}

TEST_F(MenuDescription, TextLinesOnlyWithATextArea)
{
    MenuDesign design = exampleMenuDesign();
    design.buttonRegions.rects.fill(Rect16{-1, -1, -1, -1});
    design.actionRegions.rects.fill(Rect16{-1, -1, -1, -1});
    // Index 2 is written as button 3. The rectangle is given as top, left, bottom, right but
    // written as left, right, top, bottom, so {10, 20, 30, 40} becomes "20 40 10 30".
    design.buttonRegions.rects[2] = Rect16{10, 20, 30, 40};
    design.navLinks[2] = NavLinks{2, 2, 2, 2};

    // Own size, colour and alignment but no text area: none of the text lines.
    design.buttonFontSize[2] = 24;
    design.buttonTextColor[2] = RgbTriple{1, 0, 0};
    design.buttonTextAlign[2] = 2;
    EXPECT_EQ(tailOf(design),
              "highlight 3 20 40 10 30\n"
              "bgplus 3 20 40 10 30 btn3plusBG.bmp btn3plusMASK.bmp\n"
              "updownlr 3 3 3 3 3\n\n");

    // With a text area: every line that differs from the main text.
    design.actionRegions.rects[2] = Rect16{-5, 0, 2, 9};
    // The negative top is written unclipped: {-5, 0, 2, 9} gives "0 9 -5 2".
    EXPECT_EQ(tailOf(design),
              "highlight 3 20 40 10 30\n"
              "subtext 3 0 9 -5 2\n"
              "subsize 3 24\n"
              "subcolor 3 1 0 0\n"
              "suballign 3 2\n"
              "bgplus 3 20 40 10 30 btn3plusBG.bmp btn3plusMASK.bmp\n"
              "updownlr 3 3 3 3 3\n\n");

    // The main text's settings: "subtext" alone.
    design.buttonFontSize[2] = design.mainFontSize;
    design.buttonTextColor[2] = design.mainTextColor;
    design.buttonTextAlign[2] = design.mainTextAlign;
    EXPECT_EQ(tailOf(design),
              "highlight 3 20 40 10 30\n"
              "subtext 3 0 9 -5 2\n"
              "bgplus 3 20 40 10 30 btn3plusBG.bmp btn3plusMASK.bmp\n"
              "updownlr 3 3 3 3 3\n\n");
}

TEST_F(MenuDescription, PreviousButtonThumbnailsAndAutoActions)
{
    MenuDesign design = exampleMenuDesign();
    design.buttonRegions.rects.fill(Rect16{-1, -1, -1, -1});
    design.actionRegions.rects.fill(Rect16{-1, -1, -1, -1});
    design.buttonRegions.rects[kButtonPrev] = Rect16{0, 0, 10, 10};
    // The written order differs from the initializer's: after the button's own "p", the links p,
    // p, n, n come out as "p n p n".
    design.navLinks[kButtonPrev] = NavLinks{kButtonPrev, kButtonPrev, kButtonNext, kButtonNext};
    design.autoAction[kButtonPrev] = kButtonPrev;
    // A fitted thumbnail may lie outside the frame; written as it is.
    design.thumbnailRegions.rects[kButtonPrev] = Rect16{-90, 0, 110, 300};
    // A thumbnail of a button without a rectangle is named nowhere.
    design.thumbnailRegions.rects[5] = Rect16{0, 0, 100, 150};
    // Main has no section.
    design.buttonRegions.rects[kButtonMain] = Rect16{1, 1, 5, 5};
    // Main's rectangle yields only its "mainbgplus" line, ahead of the button sections, and no
    // "maintext" because its action area was cleared.
    EXPECT_EQ(tailOf(design),
              "mainbgplus 1 5 1 5 mainplusBG.bmp mainplusMASK.bmp\n"
              "highlight p 0 10 0 10\n"
              "bgplus p 0 10 0 10 prevplusBG.bmp prevplusMASK.bmp\n"
              "thumbnail p 0 300 -90 110 prevthumMASK.bmp\n"
              "autoaction p\n"
              "updownlr p p n p n\n\n");
}

TEST(OutputFile, WritesBytesUnchangedAndReplacesLongerFiles)
{
    testing::ScratchFolder dir;
    const std::filesystem::path path = dir.path() / "out.txt";
    {
        std::ofstream old(path, std::ios::binary);
        // Far longer than the new content, so any old bytes left behind would show up in the
        // comparison.
        old << std::string(5000, 'x');
    }
    {
        OutputFile file(FileSpec{path});
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.writeText("a\nb\r\n"), 0);
        EXPECT_EQ(file.writeText(""), 0);
        EXPECT_EQ(file.write(1, "\0"), 0);
        EXPECT_FALSE(file.failed());
    }
    // The explicit length 6 counts five text bytes and the NUL; without it the expected string
    // would stop before the NUL.
    EXPECT_EQ(readWholeFile(path), std::string("a\nb\r\n\0", 6));
}

TEST(OutputFile, AFileThatCannotBeOpenedFailsEveryWriteWithTheSystemsReason)
{
    testing::ScratchFolder dir;
    const std::filesystem::path base = dir.path();
    const std::filesystem::path paths[] = {
        base / "missing-folder" / "GP1.txt",
        base,   // a folder, not a file
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        OutputFile file(FileSpec{path});
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.writeText("text"), -1);
        // Even a write of no bytes must report the failure, whereas an empty text on an open file
        // succeeds.
        EXPECT_EQ(file.write(0, ""), -1);
        EXPECT_FALSE(file.errorMessage().empty());
    }
    // A default FileSpec names no file, and writing must fail in the same way.
    OutputFile none(FileSpec{});
    EXPECT_EQ(none.writeText("x"), -1);
}

}  // namespace
}  // namespace kestrel
