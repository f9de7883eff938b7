/*
 * Checks the menu description text in both directions: records are written, read back and written
 * again, and the results compared as text and as records. The fixed example text serves as the
 * reference for both writer and reader, and the refusal cases are made by damaging one place in
 * it. Further tests cover loosely edited text, files refused as a whole and the names that buttons
 * have in the text. Comparing bytes after a round trip cannot show a value that writer and reader
 * both drop, which is why whole records are compared as well.
 */
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>

#include "generate/menu_description.h"
#include "generate/menu_description_reader.h"
#include "generate/output_file.h"
#include "generate/thumbnails.h"
#include "tests/generate/menu_text.h"
#include "tests/support/same_record.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::exampleMenuDesign;
using testing::readWholeFile;

// Holds the steps the tests share. Text reaches the reader directly as a string; only the writer
// goes through a file in the scratch folder.
class MenuDescriptionReader : public ::testing::Test {
protected:
    // Returns the text that the writer produces for the record. Every call reuses the same path,
    // so an earlier result lives on only in the string returned.
    std::string write(const MenuDesign& design)
    {
        const std::filesystem::path path = scratch_.path() / "GP1.txt";
        {
            // The inner block ends the life of the OutputFile, so the text is read back only after
            // the writer has let go of the file.
            OutputFile file(FileSpec{path});
            writeMenuDescription(file, design);
            EXPECT_FALSE(file.failed()) << file.errorMessage();
        }
        return readWholeFile(path);
    }

    // Reads `text`, failing the test with the reader's message when it refuses.
    MenuDesign read(const std::string& text)
    {
        MenuDesign design;
        MenuDescriptionError error;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a refusal the caller goes on with the record as it stands, in a
        // test already marked as failed.
        EXPECT_TRUE(readMenuDescription(text, design, &error)) << error.text();
        return design;
    }

    // write -> read -> write gives the same bytes.
    void expectRoundTrip(const MenuDesign& design)
    {
        const std::string first = write(design);
        EXPECT_EQ(write(read(first)), first);
    }

    testing::ScratchFolder scratch_;
};

// Every button the key colours can find, with the values the dialog can leave behind: an
// alignment of 0 and a contrast of 255 (combos without a selection), a link to the main
// button, a thumbnail reaching outside the frame.
MenuDesign everyButtonRecord()
{
    MenuDesign d = exampleMenuDesign();
    // Ten rows, each 30 high with a gap of 10, at tops 20, 60 and so on to 380; the last ends at
    // 410, above the rectangle of the previous button at 440.
    for (ButtonId id = 0; id < 10; ++id) {
        const std::int16_t top = std::int16_t(20 + 40 * id);
        d.buttonRegions.rects[id] = Rect16{top, 10, std::int16_t(top + 30), 200};
        d.actionRegions.rects[id] = Rect16{top, 210, std::int16_t(top + 30), 400};
        // The ends of the chain need their own targets: id - 1 is no button for 0, and button 9
        // leads on to next. The 33 is the button called 34 in the text, the highest of the plain
        // numbers.
        d.navLinks[id] = NavLinks{ButtonId(id == 0 ? kButtonPrev : id - 1), kButtonMain,
                                  ButtonId(id == 9 ? kButtonNext : id + 1), 33};
        d.buttonFontSize[id] = std::uint8_t(14 + id);
        d.buttonTextColor[id] = RgbTriple{std::uint8_t(id), 255, std::uint8_t(255 - id)};
        // Buttons 0, 3, 6 and 9 get the alignment 0, the others 2, so both values occur among
        // buttons that have a text area.
        d.buttonTextAlign[id] = std::uint8_t(id % 3 == 0 ? 0 : 2);
    }
    d.buttonRegions.rects[kButtonPrev] = Rect16{440, 10, 470, 100};
    d.navLinks[kButtonPrev] = NavLinks{kButtonPrev, kButtonPrev, 0, 0};
    d.autoAction[kButtonPrev] = kButtonPrev;
    d.thumbnailRegions.rects[kButtonPrev] = Rect16{-90, -15, 110, 300};
    d.thumbnailRegions.rects[3] = Rect16{100, 500, 200, 650};
    d.stateContrast[0] = {255, 0, 15, 7};
    d.mainTextAlign = 0;
    d.mainFontSize = 24;
    d.mainTextColor = RgbTriple{1, 2, 3};
    // Buttons without a text area keep the main text settings in the record.
    for (ButtonId id = 10; id < kButtonCount; ++id) {
        // The text has no place for settings of their own here: the reader refuses 'subsize' for a
        // button without a 'subtext' area. Any other value would be lost on the way and break the
        // record comparison. The loop has to follow the main settings it copies.
        d.buttonFontSize[id] = d.mainFontSize;
        d.buttonTextColor[id] = d.mainTextColor;
        d.buttonTextAlign[id] = d.mainTextAlign;
    }
    return d;
}

TEST_F(MenuDescriptionReader, ExampleComesBackAsTheSameRecordAndBytes)
{
    MenuDesign design = exampleMenuDesign();
    // The text holds the fitted thumbnail, so the expected record must have it fitted too before
    // the two can be equal.
    design.thumbnailRegions.rects[1] = fitThumbnailRect(design.thumbnailRegions.rects[1]);
    const MenuDesign back = read(testing::kExampleMenuText);
    EXPECT_TRUE(testing::sameRecord(back, design));
    // The fitted thumbnail is kept as written, not fitted again.
    EXPECT_EQ(back.thumbnailRegions.rects[1], (Rect16{230, 340, 310, 460}));
    EXPECT_EQ(write(back), testing::kExampleMenuText);
}

TEST_F(MenuDescriptionReader, HandMadeRecordsRoundTrip)
{
    const MenuDesign everything = everyButtonRecord();
    expectRoundTrip(everything);
    // The round trip above compares only text; this also shows that no field was lost on the way
    // out.
    EXPECT_TRUE(testing::sameRecord(read(write(everything)), everything));

    MenuDesign noButtons = exampleMenuDesign();
    noButtons.buttonRegions.rects.fill(Rect16{-1, -1, -1, -1});
    expectRoundTrip(noButtons);

    // Built on noButtons, so it has neither button nor action rectangles, leaving the reader a
    // file without any button sections.
    MenuDesign bare = noButtons;
    bare.actionRegions.rects.fill(Rect16{-1, -1, -1, -1});
    bare.stateColors[3][2] = RgbTriple{9, 8, 7};
    expectRoundTrip(bare);
}

TEST_F(MenuDescriptionReader, ToleratesWhatAnEditorLeaves)
{
    // CR LF line ends, runs of blanks and tabs, no blank lines, another order, no final
    // line feed.
    const std::string edited =
        "  spbmp   DSC_SP.bmp\r\n"
        "bkbmp\tDSC_BG.bmp\r\n"
        "align 1\nfontcolor 0 0 0\nfontsize 14\n"
        "actioncolor 3 0 0 255 8\nactioncolor 2 255 0 0 8\nactioncolor 1 0 0 0 8\nactioncolor 0 255 255 255 0\n"
        "orgcolor 0 255 255 255\norgcolor 1 0 0 0\norgcolor 2 255 0 0\norgcolor 3 0 0 255\n"
        "normalcolor 0 255 255 255 0\nnormalcolor 1 0 0 0 15\nnormalcolor 2 255 0 0 15\nnormalcolor 3 0 0 255 15\n"
        "selectcolor 0 255 255 255 0\nselectcolor 1 0 0 0 8\nselectcolor 2 255 0 0 8\nselectcolor 3 0 0 255 8\n"
        "highlight n 600 700 420 460\n"
        "autoaction n\n"
        "bgplus n 600 700 420 460 nextplusBG.bmp nextplusMASK.bmp\n"
        "updownlr n 2 n 2 n\n"
        "updownlr 2 1 n 1 n\n"
        "thumbnail 2 340 460 230 310 btn2thumMASK.bmp\n"
        "bgplus 2 80 300 250 290 btn2plusBG.bmp btn2plusMASK.bmp\n"
        "highlight 2 80 300 250 290\n"
        "maintext 60 560 400 440\n"
        "mainbgplus 200 520 40 90 mainplusBG.bmp mainplusMASK.bmp\n"
        "highlight 1 80 300 150 190\n"
        "subtext 1 310 600 150 190\n"
        "subsize 1 18\n"
        "suballign 1 4\n"
        "bgplus 1 80 300 150 190 btn1plusBG.bmp btn1plusMASK.bmp\n"
        "updownlr 1 1 2 1 2";
    // Writing the record again puts the lines into the writer's own order and spacing, so equality
    // with the example shows that every value was read correctly. The sections of the buttons may
    // come in another order, but 'autoaction' still follows a line of its own button.
    EXPECT_EQ(write(read(edited)), testing::kExampleMenuText);
}

TEST_F(MenuDescriptionReader, RefusalsNameTheLineAndTheProblem)
{
    const std::string example = testing::kExampleMenuText;
    // Changes the first match in a copy, so example stays whole for the next case. If the wanted
    // text is gone from the example, the check names it and replace then throws, so a case cannot
    // quietly test undamaged text.
    const auto replaced = [&example](const std::string& from, const std::string& to) {
        std::string text = example;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        // Counted from 1; 0 means that the problem belongs to no single line, as when a required
        // line is absent.
        int line;
        // Only a part of the message, looked up with find, so it may leave out the rest of the
        // wording.
        const char* message;
    };
    const Case cases[] = {
        {"unknown key", replaced("align 1\n", "alignment 1\n"), 6, "unknown key 'alignment'"},
        {"missing field", replaced("highlight 2 80 300 250 290", "highlight 2 80 300 250"), 37,
         "'highlight' takes a button name and a rectangle (left right top bottom) (5 fields after the key); found 4"},
        {"huge number", replaced("maintext 60 560", "maintext 60 99999999999999999999999"), 28,
         "'99999999999999999999999' is out of range for the right edge (-32768 to 32767)"},
        {"edge beyond 16 bits", replaced("maintext 60 560", "maintext -32769 560"), 28,
         "'-32769' is out of range for the left edge"},
        {"not a number", replaced("fontsize 14", "fontsize 1x"), 4, "'1x' is not a whole number (a text size)"},
        {"colour beyond a byte", replaced("fontcolor 0 0 0", "fontcolor 0 256 0"), 5,
         "'256' is out of range for a colour's green (0 to 255)"},
        {"slot 4", replaced("orgcolor 3 0 0 255", "orgcolor 4 0 0 255"), 11, "'4' is out of range for a colour slot (0 to 3)"},
        {"empty rectangle", replaced("subtext 1 310 600 150 190", "subtext 1 600 310 150 190"), 31,
         "the rectangle 600 310 150 190 is empty"},
        {"second line", replaced("align 1\n", "align 1\nalign 2\n"), 7, "a second 'align' line; the first is on line 6"},
        {"missing global line", replaced("fontsize 14\n", ""), 0, "the file has no 'fontsize' line"},
        {"missing slot", replaced("selectcolor 2 255 0 0 8\n", ""), 0, "the file has no 'selectcolor' line for slot 2"},
        {"section without links", replaced("updownlr 2 1 n 1 n\n", ""), 37, "button 2 has no 'updownlr' line"},
        {"two rectangles", replaced("bgplus 2 80 300 250 290", "bgplus 2 80 301 250 290"), 38,
         "the 'bgplus' rectangle of button 2 differs from its 'highlight' rectangle on line 37"},
        {"other file name", replaced("bkbmp DSC_BG.bmp", "bkbmp ../../etc/passwd"), 1,
         "the background is read from 'DSC_BG.bmp'; found '../../etc/passwd'"},
        {"autoaction first", "autoaction n\n" + example, 1, "'autoaction' belongs to the button of the line before it"},
        {"binary", replaced("align 1", std::string("align \0\x01", 8)), 6, "the byte 0x00, which is not plain text"},
        {"latin-1", replaced("align 1", "align \xE9"), 6, "the byte 0xE9"},
        {"text settings without area", replaced("updownlr 2 1 n", "subsize 2 20\nupdownlr 2 1 n"), 40,
         "button 2 has its own text settings but no 'subtext' area"},
        {"main button section", replaced("highlight 2 ", "highlight 37 "), 37, "'37' is not a button with a section"},
        {"unknown section", replaced("highlight 2 ", "highlight 35 "), 37, "'35' is not a button with a section"},
        {"unknown link", replaced("updownlr 1 1 2 1 2", "updownlr 1 1 2 1 m"), 35, "'m' is not a button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a filled record, not an empty one, so that a reader which stores or clears
        // something before it refuses is caught by the comparison with before.
        MenuDesign design = exampleMenuDesign();
        const MenuDesign before = design;
        MenuDescriptionError error;
        EXPECT_FALSE(readMenuDescription(c.text, design, &error));
        EXPECT_EQ(error.line, c.line) << error.text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        EXPECT_TRUE(testing::sameRecord(design, before));   // untouched on refusal
    }
}

TEST_F(MenuDescriptionReader, FilesThatCannotBeDescriptions)
{
    const std::filesystem::path folder = scratch_.path();
    MenuDesign design;
    MenuDescriptionError error;

    EXPECT_FALSE(readMenuDescriptionFile(folder / "absent.txt", design, &error));
    EXPECT_EQ(error.text(), "the file cannot be opened");
    EXPECT_FALSE(readMenuDescriptionFile(folder, design, &error));
    EXPECT_EQ(error.text(), "it is a folder, not a menu description");

    const std::filesystem::path large = folder / "large.txt";
    {
        std::ofstream out(large, std::ios::binary);
        const std::string blank(4096, '\n');
        // The loop still runs when written equals the limit, so the file ends up just above it.
        // With 1 MiB, 1048576 bytes, that makes 257 blocks or 1052672 bytes.
        for (std::size_t written = 0; written <= kMaxMenuDescriptionBytes; written += blank.size()) {
            out << blank;
        }
    }
    EXPECT_FALSE(readMenuDescriptionFile(large, design, &error));
    EXPECT_EQ(error.line, 0);
    // The file holds nothing but line feeds and would be refused for its missing lines anyway;
    // only the message shows that the size was the reason.
    EXPECT_NE(error.message.find("larger than 1 MiB"), std::string::npos);

    const std::filesystem::path good = folder / "GP1.txt";
    std::ofstream(good, std::ios::binary) << testing::kExampleMenuText;
    // error still holds the refusal from above when this call starts, so success is judged by the
    // return value.
    EXPECT_TRUE(readMenuDescriptionFile(good, design, &error)) << error.text();
}

TEST(ButtonTextNames, OnlyTheNamesTheWriterUses)
{
    EXPECT_EQ(buttonIdOfTextName("1"), 0);
    // Plain numbers run from "1" to "34" and stand one above the id. Next and previous have
    // letters, and the main button is "37", so "35" and "36" name nothing.
    EXPECT_EQ(buttonIdOfTextName("34"), 33);
    EXPECT_EQ(buttonIdOfTextName("n"), kButtonNext);
    EXPECT_EQ(buttonIdOfTextName("p"), kButtonPrev);
    EXPECT_EQ(buttonIdOfTextName("37"), kButtonMain);
    // A name must match exactly: a leading zero, a trailing blank or a capital letter is refused.
    // Each button thus has a single spelling, the one the writer gives back.
    for (const char* other : {"0", "01", "35", "36", "38", "N", "m", "", "-1", "100", "1 "}) {
        EXPECT_EQ(buttonIdOfTextName(other), kNoButton) << other;
    }
}

}  // namespace
}  // namespace kestrel
