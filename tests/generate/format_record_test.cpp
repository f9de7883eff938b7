// The format record beside the assets (KestrelFormat.txt) and the asset folder's reader.

#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "generate/format_record.h"
#include "tests/generate/menu_text.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

using testing::writeWholeFile;

// The headers of a 24-bit BMP picture of width x height, without its pixels: enough for the
// standard its size says.
std::string bmpHeader(int width, int height)
{
    // 14 bytes of file header and 40 of picture header. Fields not set below stay zero, which for
    // the compression field means plain uncompressed pixels.
    std::string bytes(54, '\0');
    // BMP numbers are little-endian: the lowest byte goes first, so a height of 480 (0x1E0)
    // becomes E0 01 00 00.
    const auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The size the whole file would have, although only the headers are returned: 54 + 720 * 480 *
    // 3 = 1036854 for NTSC. Rows need no padding at this width, as 720 * 3 = 2160 is a multiple of
    // 4.
    put32(2, 54 + std::uint32_t(width * height * 3));
    // Where the pixels would start, right after the headers; the 40 below is the picture header's
    // own length.
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    // One colour plane, then 24 bits per pixel. Both are 16-bit fields whose high byte is already
    // zero, so setting the low byte is enough.
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

TEST(FormatRecord, EachFrameIsWrittenAndReadBack)
{
    // Pins the exact text once. The round trips below would also pass if writer and reader changed
    // the format together.
    EXPECT_EQ(formatRecordText(designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9)),
              "kestrel-format 1\nstandard PAL\naspect 16:9\n");
    for (const VideoStandard standard : {VideoStandard::Ntsc, VideoStandard::Pal}) {
        for (const DisplayAspect aspect : {DisplayAspect::Standard4x3, DisplayAspect::Wide16x9}) {
            const DesignFrame frame = designFrameOf(standard, aspect);
            DesignFrame read;
            MenuDescriptionError error;
            EXPECT_TRUE(readFormatRecord(formatRecordText(frame), read, &error)) << error.text();
            EXPECT_EQ(read, frame) << standardName(standard) << " " << aspectName(aspect);
        }
    }
    // What GP1.txt's reader tolerates: blanks, tabs, CR LF, blank lines, another order.
    DesignFrame read;
    // Both values differ from their place in the written form: the aspect comes first and the
    // version line last, so the reader may not depend on order.
    EXPECT_TRUE(readFormatRecord("\r\n  aspect\t16:9 \r\nstandard NTSC\r\n\r\nkestrel-format   1\r\n", read));
    EXPECT_EQ(read, designFrameOf(VideoStandard::Ntsc, DisplayAspect::Wide16x9));
}

// A refused record gives a line and a reason, and leaves the caller's frame alone.
TEST(FormatRecord, WhatIsRefusedAndWhy)
{
    const struct {
        const char* text;
        // Counted from 1; 0 when a key is missing, since no single line is at fault then.
        int line;
        // A part of the message that has to appear, not all of it.
        const char* message;
    } cases[] = {
        {"", 0, "the record has no 'kestrel-format' line"},
        {"kestrel-format 1\nstandard PAL\n", 0, "the record has no 'aspect' line"},
        {"kestrel-format 1\naspect 4:3\n", 0, "the record has no 'standard' line"},
        {"kestrel-format 1\nstandard SECAM\naspect 4:3\n", 2, "'SECAM' is not a standard; it is NTSC or PAL"},
        {"kestrel-format 1\nstandard pal\naspect 4:3\n", 2, "'pal' is not a standard"},
        {"kestrel-format 1\nstandard PAL\naspect 2.35:1\n", 3, "'2.35:1' is not an aspect; it is 4:3 or 16:9"},
        {"kestrel-format 1\nstandard PAL\naspect 16:9\naspect 4:3\n", 4, "a second 'aspect' line (the first is line 3)"},
        {"kestrel-format 1\nstandard PAL PAL\naspect 4:3\n", 2, "'standard' takes one value, not 2"},
        {"kestrel-format\nstandard PAL\naspect 4:3\n", 1, "'kestrel-format' takes one value, not 0"},
        {"kestrel-format 2\nstandard PAL\naspect 4:3\n", 1, "written by a newer Kestrel (format 2; this one reads format 1)"},
        {"kestrel-format one\nstandard PAL\naspect 4:3\n", 1, "'one' is not a format version"},
        {"kestrel-format 0\nstandard PAL\naspect 4:3\n", 1, "'0' is not a format version"},
        {"kestrel-format 1\nstandard PAL\naspect 4:3\nwidth 720\n", 4, "unknown key 'width'"},
        {"kestrel-format 1\nstandard P\xC3\x84L\naspect 4:3\n", 2, "the byte 0xC3, which is not plain text"},
        {"kestrel-format 1\nstandard PAL\naspect 4:3\x01\n", 3, "the byte 0x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as NTSC 4:3. Several of the records hold a valid PAL line before the one refused,
        // so a frame filled in line by line would be seen to change.
        DesignFrame frame = designFrameOf(VideoStandard::Ntsc);
        MenuDescriptionError error;
        EXPECT_FALSE(readFormatRecord(c.text, frame, &error));
        EXPECT_EQ(error.line, c.line) << error.text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        EXPECT_EQ(frame, designFrameOf(VideoStandard::Ntsc)) << "untouched on refusal";
    }
}

// An asset folder: GP1.txt, a background of some size and perhaps a record.
class AssetFolder : public ::testing::Test {
protected:
    // A subfolder, so that make can delete and recreate it while the scratch folder itself stays.
    fs::path folder() const { return scratch_.path() / "assets"; }
    // Writes a fresh folder with a good GP1.txt. An empty optional leaves that file out
    // altogether, which is not the same as writing an empty one.
    void make(std::optional<int> backgroundHeight, std::optional<std::string> record)
    {
        // Clears what the previous case left, above all its record, which would otherwise decide
        // the next case's frame.
        fs::remove_all(folder());
        fs::create_directories(folder());
        writeWholeFile(folder() / "GP1.txt", testing::kExampleMenuText);
        if (backgroundHeight) {
            // The width is 720 in both standards, so the height alone tells them apart: 480 for
            // NTSC, 576 for PAL.
            writeWholeFile(folder() / "DSC_BG.bmp", bmpHeader(720, *backgroundHeight));
        }
        if (record) {
            writeWholeFile(folder() / kFormatRecordName, *record);
        }
    }
    testing::ScratchFolder scratch_;
};

// The pictures have the same size at 4:3 and 16:9, so they can tell the standard but not the
// aspect; 16:9 can come only from a record.
TEST_F(AssetFolder, TheFrameComesFromTheRecordOrAsBefore)
{
    const std::string palWide = "kestrel-format 1\nstandard PAL\naspect 16:9\n";
    const std::string ntscWide = "kestrel-format 1\nstandard NTSC\naspect 16:9\n";
    const struct {
        const char* what;
        std::optional<int> backgroundHeight;
        std::optional<std::string> record;
        DesignFrame frame;
    } cases[] = {
        {"NTSC pictures without a record: 4:3, as before the record", 480, std::nullopt, designFrameOf(VideoStandard::Ntsc)},
        {"PAL pictures without a record: 4:3", 576, std::nullopt, designFrameOf(VideoStandard::Pal)},
        {"PAL pictures, PAL 16:9 record", 576, palWide, designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9)},
        {"NTSC pictures, NTSC 16:9 record", 480, ntscWide, designFrameOf(VideoStandard::Ntsc, DisplayAspect::Wide16x9)},
        {"no background: the record says", std::nullopt, palWide, designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.backgroundHeight, c.record);
        MenuDesign design;
        AssetFolderProblem problem;
        ASSERT_TRUE(readAssetFolder(folder(), design, problem)) << problem.file << ": " << problem.message;
        EXPECT_EQ(design.frame, c.frame);
        // The description has to be read as well, whatever the record says about the frame.
        EXPECT_EQ(design.buttonRegions.rects, testing::exampleMenuDesign().buttonRegions.rects);
    }
}

TEST_F(AssetFolder, ABadRecordOrDescriptionIsNamed)
{
    const struct {
        const char* what;
        // Changes the good folder that make has just written; it gets the folder's path.
        std::function<void(const fs::path&)> spoil;
        const char* file;
        const char* message;
    } cases[] = {
        {"the record's standard is not the pictures'",
         [](const fs::path& f) { writeWholeFile(f / kFormatRecordName, "kestrel-format 1\nstandard PAL\naspect 4:3\n"); },
         kFormatRecordName, "it says PAL, but DSC_BG.bmp is 720 × 480 (NTSC): the record belongs to other assets"},
        {"a record that is not one",
         [](const fs::path& f) { writeWholeFile(f / kFormatRecordName, "16:9\n"); }, kFormatRecordName,
         "line 1: unknown key '16:9'"},
        {"a record larger than 4 KiB",
         [](const fs::path& f) { writeWholeFile(f / kFormatRecordName, std::string(kMaxFormatRecordBytes + 1, '\n')); },
         kFormatRecordName, "the file is larger than 4 KiB"},
        {"a folder in the record's place", [](const fs::path& f) { fs::create_directory(f / kFormatRecordName); },
         kFormatRecordName, "it is a folder, not a file"},
        {"a link to nothing in the record's place",
         [](const fs::path& f) { fs::create_symlink(f / "absent", f / kFormatRecordName); }, kFormatRecordName,
         "the file cannot be opened"},
        {"a bad GP1.txt beside a good record",
         [](const fs::path& f) {
             // A valid record that agrees with the 480-row background, so that GP1.txt is the only
             // thing left to refuse.
             writeWholeFile(f / kFormatRecordName, "kestrel-format 1\nstandard NTSC\naspect 4:3\n");
             writeWholeFile(f / "GP1.txt", "fontsize big\n");
         },
         "GP1.txt", "line 1: 'big' is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // NTSC pictures and no record: each case adds its own. The first case's PAL record is
        // wrong only because of this height.
        make(480, std::nullopt);
        c.spoil(folder());
        MenuDesign design;
        // A value to recognise: it has to be 99 still after the refusal, also when the fault is in
        // GP1.txt, the file that sets font sizes.
        design.mainFontSize = 99;
        AssetFolderProblem problem;
        EXPECT_FALSE(readAssetFolder(folder(), design, problem));
        // The bare file name is expected, without the folder's path.
        EXPECT_EQ(problem.file, c.file);
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;
        EXPECT_EQ(design.mainFontSize, 99) << "untouched on refusal";
    }
}

}  // namespace
}  // namespace kestrel
