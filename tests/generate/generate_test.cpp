/*
 * Generates the menu assets from small layered designs and compares the files with known text and
 * pixels. A fixture is written as a design file and analysed; the generator then gets both the
 * analysed design and that file, because the pictures are drawn from the file's layers again. The
 * design is changed on the way, as thumbnail rectangles are fitted to the exported shape, so the
 * tests look at it afterwards too. The rest covers PAL and NTSC folders read back, pixels that no
 * layer covers, older files in the folder, and outputs that fail while the others are still
 * attempted.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "generate/menu_description_reader.h"
#include "tests/generate/menu_text.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::MenuFixture;
using testing::menuFixture;
using testing::readWholeFile;

// Opaque colours as 0xAARRGGBB, the form QImage::pixel returns for the RGB32 images that bitmap()
// hands out.
constexpr QRgb kCyan = 0xFF00FFFF;
constexpr QRgb kBlack = 0xFF000000;

// The fixture of the menu description's complete example: its colours and contrasts come from
// a colour chart.
MenuFixture exampleFixture()
{
    MenuFixture fixture = menuFixture();
    testing::ChartValues chart;
    const RgbTriple colors[4] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    // All states get the same four colours; only the contrasts below differ between them.
    for (auto& state : chart.colors) {
        std::copy(std::begin(colors), std::end(colors), state.begin());
    }
    chart.contrast = {{{0, 15, 15, 15}, {0, 8, 8, 8}, {0, 8, 8, 8}}};
    fixture.colorChart = testing::colorChartLayer(chart);
    return fixture;
}

class GenerateMenuAssets : public ::testing::Test {
protected:
    std::filesystem::path base() const { return scratch_.path(); }
    FileSpec designSpec() const { return FileSpec{base() / "menu.psd"}; }
    FileSpec folder() const { return FileSpec{base() / "out"}; }

    // Analyses the fixture and gives button "1" its own text size and alignment.
    MenuDesign analysed(const MenuFixture& fixture)
    {
        // Always the same path, so a second call in one test replaces the design file that
        // generate reads.
        testing::writeMenuFixture(fixture, designSpec().path);
        MenuDesign design;
        std::string reason;
        // EXPECT and not ASSERT, because the function returns a value.
        EXPECT_TRUE(analyzeDesign(designSpec(), design, &reason)) << reason;
        // Set on the analysed design, not in the fixture. Index 0 is button "1"; the expected
        // example text depends on both values.
        design.buttonFontSize[0] = 18;
        design.buttonTextAlign[0] = 4;
        return design;
    }

    // Takes the design by reference, because the generator writes the fitted thumbnail rectangles
    // into it.
    std::vector<OutputFailure> generate(MenuDesign& design, std::vector<std::string>* written = nullptr)
    {
        // No error if the folder exists, so a test may generate twice into it.
        std::filesystem::create_directories(folder().path);
        return generateMenuAssets(designSpec(), folder(), design, written);
    }

    QImage bitmap(const char* name) const
    {
        // A file that is missing or not a BMP gives a null image, which the size and isNull checks
        // catch. The conversion makes pixels comparable with opaque colour values whatever depth
        // the file has.
        QImage image(QString::fromStdString((folder().path / name).string()), "BMP");
        return image.convertToFormat(QImage::Format_RGB32);
    }

    testing::ScratchFolder scratch_;
};

TEST_F(GenerateMenuAssets, WritesTheCompleteExample)
{
    MenuDesign design = analysed(exampleFixture());
    std::vector<std::string> written;
    EXPECT_TRUE(generate(design, &written).empty());

    EXPECT_EQ(readWholeFile(folder().path / "GP1.txt"), testing::kExampleMenuText);
    EXPECT_EQ(readWholeFile(folder().path / "GroupList.txt"), "GP1.txt\n");
    // The order of writing, which the first comparison checks; GP1.txt comes last, after the
    // pictures.
    const std::vector<std::string> expected = {
        "GroupList.txt",    "DSC_BG.bmp",      "DSC_SP.bmp",       "btn1plusBG.bmp",
        "btn2plusBG.bmp",   "nextplusBG.bmp",  "mainplusBG.bmp",   "btn1plusMASK.bmp",
        "btn2plusMASK.bmp", "nextplusMASK.bmp", "mainplusMASK.bmp", "btn2thumMASK.bmp",
        "GP1.txt",
    };
    EXPECT_EQ(written, expected);
    // A directory is listed in no particular order, hence the sets. This also shows that no
    // temporary or extra file is left.
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(folder().path)) {
        present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(present, std::set<std::string>(expected.begin(), expected.end()));
    // Only the thumbnails change in the record.
    EXPECT_EQ(design.thumbnailRegions.rects[1], (Rect16{230, 340, 310, 460}));
}

TEST_F(GenerateMenuAssets, APalDesignWritesPalPicturesAndReadsBackAsPal)
{
    // A button below NTSC's last row: its rectangle and pixels come through unchanged.
    MenuFixture fixture = menuFixture(720, 576);
    // Rows 500 to 539 exist only in a 576-row frame.
    fixture.buttonAreas = testing::keyColorLayer("Button areas", {{0, 500, 100, 540, 300}}, 720, 576);
    // The bottom 16 rows, 560 to 575, have their own colour, so the pixel read at row 575 below
    // proves that the picture goes down to PAL's last row.
    fixture.background = testing::areaLayer("Background", 0xFF204060, {{560, 0, 576, 720, 0xFFFF8000}}, 720, 576);
    MenuDesign design = analysed(fixture);
    ASSERT_EQ(design.frame, designFrameOf(VideoStandard::Pal));
    EXPECT_TRUE(generate(design).empty());

    for (const char* name : {"DSC_BG.bmp", "DSC_SP.bmp"}) {
        EXPECT_EQ(bitmap(name).size(), QSize(720, 576)) << name;
    }
    EXPECT_EQ(bitmap("DSC_BG.bmp").pixel(10, 575), 0xFFFF8000u);
    EXPECT_FALSE(bitmap("btn1plusBG.bmp").isNull());
    EXPECT_NE(readWholeFile(folder().path / "GP1.txt").find("500"), std::string::npos);

    MenuDesign read;
    // GP1.txt is read alone here, yet the frame comes out as PAL: it is told from the background
    // picture beside it.
    ASSERT_TRUE(readMenuDescriptionFile(folder().path / "GP1.txt", read));
    EXPECT_EQ(read.frame, designFrameOf(VideoStandard::Pal));
    EXPECT_EQ(read.buttonRegions.rects[0], design.buttonRegions.rects[0]);
    EXPECT_EQ(standardOfBackground(folder().path / "DSC_BG.bmp"), VideoStandard::Pal);
    // A bitmap that has no standard's full size, and then a file that is no bitmap: neither names
    // a standard.
    EXPECT_EQ(standardOfBackground(folder().path / "btn1plusBG.bmp"), std::nullopt);
    EXPECT_EQ(standardOfBackground(folder().path / "GP1.txt"), std::nullopt);

    // An NTSC folder reads as NTSC, and a folder without its background too.
    MenuDesign ntsc = analysed(exampleFixture());
    EXPECT_TRUE(generate(ntsc).empty());
    // Set to the wrong standard first, so that NTSC afterwards can only have come from the reader
    // and is not left over from before.
    read.frame = designFrameOf(VideoStandard::Pal);
    ASSERT_TRUE(readMenuDescriptionFile(folder().path / "GP1.txt", read));
    EXPECT_EQ(read.frame, designFrameOf(VideoStandard::Ntsc));
    // Without the background there is no size to go by, and the frame falls back to NTSC.
    std::filesystem::remove(folder().path / "DSC_BG.bmp");
    read.frame = designFrameOf(VideoStandard::Pal);
    ASSERT_TRUE(readMenuDescriptionFile(folder().path / "GP1.txt", read));
    EXPECT_EQ(read.frame, designFrameOf(VideoStandard::Ntsc));
}

TEST_F(GenerateMenuAssets, BitmapsHoldTheDrawnLayersPixelForPixel)
{
    MenuDesign design = analysed(exampleFixture());
    ASSERT_TRUE(generate(design).empty());

    const QImage background = bitmap("DSC_BG.bmp");
    ASSERT_EQ(background.size(), QSize(720, 480));
    // The first and the last pixel have different colours, so a picture written upside down, as
    // BMP rows are easily stored, would fail.
    EXPECT_EQ(background.pixel(0, 0), 0xFF305070u);
    EXPECT_EQ(background.pixel(719, 479), 0xFF204060u);
    EXPECT_EQ(background.pixel(40, 300), 0xFF6080A0u);
    const QImage subpicture = bitmap("DSC_SP.bmp");
    ASSERT_EQ(subpicture.size(), QSize(720, 480));
    EXPECT_EQ(subpicture.pixel(80, 150), kBlack);
    EXPECT_EQ(subpicture.pixel(299, 289), 0xFFFF0000u);
    EXPECT_EQ(subpicture.pixel(0, 0), 0xFFFFFFFFu);

    // Crops of (right - left) x (bottom - top): the scan's last row and column are left out.
    const QImage art = bitmap("btn1plusBG.bmp");
    ASSERT_EQ(art.size(), QSize(220, 40));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 220; ++x) {
            // ASSERT stops at the first wrong pixel; EXPECT could report all 220 * 40 = 8800.
            ASSERT_EQ(art.pixel(x, y), 0xFFE0E0E0u) << x << "," << y;
        }
    }
    const QImage mask = bitmap("mainplusMASK.bmp");
    ASSERT_EQ(mask.size(), QSize(320, 50));
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The margin is 5 pixels at the left and top but 4 at the right and bottom (columns
            // 316 to 319, rows 46 to 49), because the crop drops the scan's last column and row.
            const bool inner = x >= 5 && x < 316 && y >= 5 && y < 46;
            ASSERT_EQ(mask.pixel(x, y), inner ? kBlack : 0xFFFFFFFFu) << x << "," << y;
        }
    }

    // The thumbnail: the region on black, at the fitted 120 x 80.
    const QImage thumbnail = bitmap("btn2thumMASK.bmp");
    ASSERT_EQ(thumbnail.size(), QSize(120, 80));
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            // The region's 60 rows, centred in the 80 of the fitted shape: 10 black rows above and
            // 10 below.
            ASSERT_EQ(thumbnail.pixel(x, y), y >= 10 && y < 70 ? 0xFFFFFFFFu : kBlack) << x << "," << y;
        }
    }
}

TEST_F(GenerateMenuAssets, CyanWhereALayerLeavesPixelsUntouched)
{
    MenuFixture fixture = exampleFixture();
    // Artwork only over the top 200 rows; the masks layer transparent left of column 100.
    fixture.buttonArt = testing::areaLayer("Button artwork", 0xFF112233, {}, 720, 200);
    // Alpha 0 over columns 0 to 99: these pixels count as not drawn, whatever colour they hold.
    fixture.buttonMasks = testing::areaLayer("Button masks", 0xFF000000, {{0, 0, 480, 100, 0x00000000}});
    MenuDesign design = analysed(fixture);
    ASSERT_TRUE(generate(design).empty());

    const QImage main = bitmap("mainplusBG.bmp");    // rows 40 .. 89: inside the layer
    ASSERT_EQ(main.size(), QSize(320, 50));
    EXPECT_EQ(main.pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(main.pixel(319, 49), 0xFF112233u);
    const QImage second = bitmap("btn2plusBG.bmp");  // rows 250 .. 289: below the layer
    ASSERT_EQ(second.size(), QSize(220, 40));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 220; ++x) {
            ASSERT_EQ(second.pixel(x, y), kCyan) << x << "," << y;
        }
    }
    const QImage mask = bitmap("btn1plusMASK.bmp");  // columns 80 .. 299
    EXPECT_EQ(mask.pixel(0, 0), kCyan);
    // The crop starts at column 80, so x = 19 is column 99, the last transparent one, and x = 20
    // is column 100, the first opaque one.
    EXPECT_EQ(mask.pixel(19, 39), kCyan);
    EXPECT_EQ(mask.pixel(20, 0), kBlack);
}

TEST_F(GenerateMenuAssets, ThumbnailOfAButtonWithoutRectangleIsExportedButNotNamed)
{
    MenuFixture fixture = exampleFixture();
    // A thumbnail for button "5", which has no button area, touching the top of the frame.
    fixture.thumbnailAreas = testing::keyColorLayer(
        "Thumbnail areas", {{1, 240, 340, 301, 461}, {4, 0, 10, 21, 311}});
    MenuDesign design = analysed(fixture);
    ASSERT_TRUE(generate(design).empty());
    const QImage image = bitmap("btn5thumMASK.bmp");
    EXPECT_EQ(image.size(), QSize(300, 200));
    // The drawn region is 300 wide and 20 high. At the thumbnail's 3:2 shape a width of 300 needs
    // 200 rows, so 180 are added, 90 on each side: top 0 - 90 = -90, bottom 20 + 90 = 110. The
    // rectangle may leave the frame and is not moved or cut.
    EXPECT_EQ(design.thumbnailRegions.rects[4], (Rect16{-90, 10, 110, 310}));
    // The picture is exported, but the description does not mention it, as button 5 has no
    // rectangle.
    EXPECT_EQ(readWholeFile(folder().path / "GP1.txt").find("btn5thum"), std::string::npos);
}

TEST_F(GenerateMenuAssets, ALongerMenuDescriptionIsReplacedWhole)
{
    std::filesystem::create_directories(folder().path);
    {
        // The inner blocks close both streams, so the old contents are on disk before the
        // generator runs.
        std::ofstream old(folder().path / "GP1.txt", std::ios::binary);
        // Writing over the old text without cutting the file would leave a tail of these
        // characters, and the whole-file comparison would fail.
        old << std::string(20000, '#') << "\n";
    }
    {
        std::ofstream old(folder().path / "GroupList.txt", std::ios::binary);
        old << "GP1.txt\nGP2.txt\nGP3.txt\n";
    }
    MenuDesign design = analysed(exampleFixture());
    ASSERT_TRUE(generate(design).empty());
    EXPECT_EQ(readWholeFile(folder().path / "GP1.txt"), testing::kExampleMenuText);
    EXPECT_EQ(readWholeFile(folder().path / "GroupList.txt"), "GP1.txt\n");
}

TEST_F(GenerateMenuAssets, AnUnwritableFolderReportsEveryOutputWithTheSystemsReason)
{
    MenuDesign design = analysed(exampleFixture());
    std::ofstream(base() / "plain-file") << "x";
    // A folder below a plain file cannot exist or be created, not even by root, so this fails the
    // same way whoever runs the test.
    const FileSpec badFolder{base() / "plain-file" / "out"};
    std::vector<std::string> written;
    // Called directly, because the generate helper would create and use the usual folder.
    const std::vector<OutputFailure> failures = generateMenuAssets(designSpec(), badFolder, design, &written);
    EXPECT_TRUE(written.empty());
    std::vector<std::string> names;
    for (const OutputFailure& f : failures) {
        names.push_back(f.fileName);
        EXPECT_FALSE(f.reason.empty()) << f.fileName;
    }
    const std::vector<std::string> expected = {
        "GroupList.txt",    "DSC_BG.bmp",      "DSC_SP.bmp",       "btn1plusBG.bmp",
        "btn2plusBG.bmp",   "nextplusBG.bmp",  "mainplusBG.bmp",   "btn1plusMASK.bmp",
        "btn2plusMASK.bmp", "nextplusMASK.bmp", "mainplusMASK.bmp", "btn2thumMASK.bmp",
        "GP1.txt",
    };
    // The same names in the same order as a successful run writes: one failure does not end the
    // run.
    EXPECT_EQ(names, expected);
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.front().reason.find("directory"), std::string::npos) << failures.front().reason;
    // Every step was still taken: the thumbnails are fitted.
    EXPECT_EQ(design.thumbnailRegions.rects[1], (Rect16{230, 340, 310, 460}));
}

TEST_F(GenerateMenuAssets, ADesignThatCannotBeReadAgainWritesTheTextAndReportsTheBitmaps)
{
    MenuDesign design = analysed(exampleFixture());
    // Removed after the analysis. The two text files need only the analysed design, while every
    // picture needs the layers' pixels from this file.
    std::filesystem::remove(designSpec().path);
    std::vector<std::string> written;
    const std::vector<OutputFailure> failures = generate(design, &written);
    EXPECT_EQ(written, (std::vector<std::string>{"GroupList.txt", "GP1.txt"}));
    // The 13 files of the set less the two text files.
    EXPECT_EQ(failures.size(), 11u);
    EXPECT_EQ(readWholeFile(folder().path / "GP1.txt"), testing::kExampleMenuText);
    EXPECT_FALSE(std::filesystem::exists(folder().path / "DSC_BG.bmp"));
}

}  // namespace
}  // namespace kestrel
