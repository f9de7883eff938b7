/*
 * Tests analyzeDesign end to end: each test builds a menu picture in memory, writes it as a PSD
 * file into a scratch folder, has it analysed and compares the resulting MenuDesign with values
 * worked out by hand. Most tests change a MenuFixture and write that; those on refusals and pixel
 * ratios turn it into a PsdDocument first, so they can take layers away or put in damaged
 * resources. Where it matters which fields analysis writes, the record starts out filled with odd
 * values, and what is left of them shows what was not touched.
 */
#include <gtest/gtest.h>


#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/same_record.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::ChartValues;
using testing::KeyArea;
using testing::MenuFixture;
using testing::menuFixture;

// A record full of values analysis never writes, to see that a refusal leaves it alone.
MenuDesign scribbled()
{
    // Two calls give equal records, so a test can compare its design with a fresh scribbled()
    // instead of keeping a copy.
    MenuDesign d;
    d.subpictureColorCount = 77;
    d.subpictureColors.fill(RgbTriple{1, 2, 3});
    d.buttonRegions.rects.fill(Rect16{5, 5, 5, 5});
    d.navLinks.fill(NavLinks{66, 66, 66, 66});
    d.autoAction.fill(55);
    d.buttonFontSize.fill(3);
    d.mainFontSize = 99;
    return d;
}

// GoogleTest makes a new object of this class for each test, so no test sees another's scratch
// folder.
class AnalyzeDesign : public ::testing::Test {
protected:
    // A test that needs two files at once must give them different names, since the path is made
    // from the name alone.
    FileSpec write(const MenuFixture& fixture, const char* name = "menu.psd")
    {
        const std::filesystem::path path = scratch_.path() / name;
        testing::writeMenuFixture(fixture, path);
        return FileSpec{path};
    }

    testing::ScratchFolder scratch_;
};

// Starts from the scribbled record, so each expected value that differs from the scribble must
// have been written by the analysis.
TEST_F(AnalyzeDesign, NineImagesGetTheSeededColoursAndDefaults)
{
    MenuDesign design = scribbled();
    std::string reason = "untouched";
    ASSERT_TRUE(analyzeDesign(write(menuFixture()), design, &reason)) << reason;

    // Three colours are counted, yet all four entries are filled: the one past the count is white,
    // the same as the first.
    EXPECT_EQ(design.subpictureColorCount, 3);
    const RgbTriple white{255, 255, 255}, black{0, 0, 0}, red{255, 0, 0};
    EXPECT_EQ(design.subpictureColors, (std::array<RgbTriple, 4>{white, black, red, white}));
    // Without a colour chart each state gets the same four colours as the subpicture.
    for (const auto& state : design.stateColors) {
        EXPECT_EQ(state, design.subpictureColors);
    }
    EXPECT_EQ(design.stateContrast, (std::array<std::array<std::uint8_t, 4>, 3>{
                                         {{0, 0, 0, 0}, {0, 8, 8, 8}, {0, 8, 8, 8}}}));

    // The numbers are top, left, bottom, right, and the bottom and right edges belong to the area:
    // 150 to 190 is 41 rows.
    EXPECT_EQ(design.buttonRegions.rects[0], (Rect16{150, 80, 190, 300}));
    EXPECT_EQ(design.buttonRegions.rects[1], (Rect16{250, 80, 290, 300}));
    EXPECT_EQ(design.buttonRegions.rects[kButtonNext], (Rect16{420, 600, 460, 700}));
    EXPECT_EQ(design.buttonRegions.rects[kButtonMain], (Rect16{40, 200, 90, 520}));
    // A button absent from the layer has its scribbled area replaced by -1 in all four places,
    // whereas its links further down stay as they were.
    EXPECT_EQ(design.buttonRegions.rects[2], (Rect16{-1, -1, -1, -1}));
    EXPECT_EQ(design.thumbnailRegions.rects[1], (Rect16{240, 340, 300, 460}));
    EXPECT_EQ(design.actionRegions.rects[0], (Rect16{150, 310, 190, 600}));
    EXPECT_EQ(design.actionRegions.rects[kButtonMain], (Rect16{400, 60, 440, 560}));
    EXPECT_STREQ(design.thumbnailRegions.labels[kButtonPrev].data(), "P");

    // Links follow the buttons down the picture: 0 (top 150), 1 (top 250), then next (top 420).
    // The first two numbers lead back and the last two onward, and a button at either end leads to
    // itself. The main button stands outside this chain and has only itself.
    EXPECT_EQ(design.navLinks[0], (NavLinks{0, 0, 1, 1}));
    EXPECT_EQ(design.navLinks[1], (NavLinks{0, 0, kButtonNext, kButtonNext}));
    EXPECT_EQ(design.navLinks[kButtonNext], (NavLinks{1, 1, kButtonNext, kButtonNext}));
    EXPECT_EQ(design.navLinks[kButtonMain], (NavLinks{kButtonMain, kButtonMain, kButtonMain, kButtonMain}));
    EXPECT_EQ(design.navLinks[2], (NavLinks{66, 66, 66, 66}));   // absent: not set
    // The next and previous buttons carry their own number here, an ordinary button kNoButton; all
    // three replace the scribbled 55.
    EXPECT_EQ(design.autoAction[kButtonNext], kButtonNext);
    EXPECT_EQ(design.autoAction[kButtonPrev], kButtonPrev);
    EXPECT_EQ(design.autoAction[0], kNoButton);

    EXPECT_EQ(design.mainFontSize, 14);
    EXPECT_EQ(design.mainTextAlign, 1);
    EXPECT_EQ(design.mainTextColor, black);
    // Text defaults reach every button number, including absent ones such as 2, unlike the links.
    for (int id = 0; id < kButtonCount; ++id) {
        EXPECT_EQ(design.buttonFontSize[id], 14);
        EXPECT_EQ(design.buttonTextColor[id], black);
        EXPECT_EQ(design.buttonTextAlign[id], 1);
    }
}

TEST_F(AnalyzeDesign, TenImagesTakeEveryHighlightColourAndContrastFromTheChart)
{
    ChartValues chart;
    for (int state = 0; state < 4; ++state) {
        for (int slot = 0; slot < 4; ++slot) {
            // Every cell gets a colour of its own, so a mixed-up state or slot shows: state 2,
            // slot 3 is {12, 23, 30}. The casts are needed because braces refuse to narrow an int
            // that is not a constant.
            chart.colors[state][slot] = RgbTriple{std::uint8_t(10 + state), std::uint8_t(20 + slot), 30};
        }
    }
    // Twelve different values, so a swapped row or column cannot pass unnoticed.
    chart.contrast = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 15}}};
    MenuFixture fixture = menuFixture();
    fixture.colorChart = testing::colorChartLayer(chart);
    MenuDesign design;
    ASSERT_TRUE(analyzeDesign(write(fixture), design));
    EXPECT_EQ(design.stateColors, chart.colors);
    EXPECT_EQ(design.stateContrast, chart.contrast);
    EXPECT_EQ(design.subpictureColorCount, 3);   // the census is still its own
}

TEST_F(AnalyzeDesign, TheCompositeAndExtraLayersPlayNoPart)
{
    MenuFixture fixture = menuFixture();
    MenuDesign plain;
    ASSERT_TRUE(analyzeDesign(write(fixture, "a.psd"), plain));

    fixture.composite = 0xFFEFFD00;   // the key colour of button "1" everywhere
    fixture.colorChart = testing::colorChartLayer(ChartValues{});
    // This area spans the whole 720 × 480 canvas, so a scan that took the layer in would find
    // button 3 everywhere.
    fixture.extraLayers.push_back(testing::keyColorLayer("Notes", {{3, 0, 0, 480, 720}}));
    MenuDesign other;
    ASSERT_TRUE(analyzeDesign(write(fixture, "b.psd"), other));
    // The chart is only in the second file and may change these two fields. They are made equal
    // first, so the comparison rests on the rest of the record.
    other.stateColors = plain.stateColors;
    other.stateContrast = plain.stateContrast;
    EXPECT_TRUE(testing::sameRecord(plain, other));
}

TEST_F(AnalyzeDesign, KeyLayersThatDoNotCoverTheCanvasKeepWhatWasDrawnBefore)
{
    // The work buffer is not cleared between images: a thumbnail layer covering only the top
    // half leaves the button layer's lower half visible to the thumbnail scan.
    MenuFixture fixture = menuFixture();
    // The area's far edges are exclusive, so by itself it would give {40, 340, 100, 460}.
    fixture.thumbnailAreas = testing::keyColorLayer("Thumbnail areas", {{1, 40, 340, 101, 461}}, 720, 240);
    MenuDesign design;
    ASSERT_TRUE(analyzeDesign(write(fixture), design));
    // Button 1 of the button layer (250 to 290, 80 to 300) shows through below row 240. It pulls
    // the bottom down to 290, but the left edge stays at 340 rather than moving out to 80, and the
    // right keeps the larger 460.
    EXPECT_EQ(design.thumbnailRegions.rects[1], (Rect16{40, 340, 290, 460}));
    // The next button lies wholly in the lower half, so the thumbnail scan finds exactly its
    // button area.
    EXPECT_EQ(design.thumbnailRegions.rects[kButtonNext], (Rect16{420, 600, 460, 700}));
}

TEST_F(AnalyzeDesign, RefusalsSayWhyAndLeaveTheRecordAlone)
{
    struct Case {
        const char* what;
        int width, height;
        // Counted from the end of the fixture's eight layers: dropping 1 leaves 7, which with the
        // composite makes 8 images.
        int dropLayers;
        const char* reason;
    };
    // The messages are compared word for word, down to "1 layer" against "7 layers". The sizes
    // include a PAL picture turned on its side and one that is a single row too tall.
    const Case cases[] = {
        {"640 x 480", 640, 480, 0, "the picture is 640 × 480 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)"},
        {"576 x 720", 576, 720, 0, "the picture is 576 × 720 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)"},
        {"720 x 577", 720, 577, 0, "the picture is 720 × 577 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)"},
        {"8 images", 720, 480, 1,
         "the file holds 8 images (the composite and 7 layers); a menu design needs at least 9"},
        {"2 images", 720, 480, 7,
         "the file holds 2 images (the composite and 1 layer); a menu design needs at least 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::PsdDocument doc = testing::menuDocument(menuFixture(c.width, c.height));
        // The subtraction is unsigned, so dropLayers must not exceed the number of layers.
        doc.layers.resize(doc.layers.size() - std::size_t(c.dropLayers));
        const std::filesystem::path path = scratch_.path() / "refused.psd";
        testing::writePsdFile(doc, path);
        MenuDesign design = scribbled();
        std::string reason;
        EXPECT_FALSE(analyzeDesign(FileSpec{path}, design, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(testing::sameRecord(design, scribbled()));
    }
}

TEST_F(AnalyzeDesign, UnreadableFilesGiveTheReadersReason)
{
    const std::filesystem::path base = scratch_.path();
    // The stream is a temporary, destroyed at the end of this statement, so the text is on disk
    // before the analysis opens the file.
    std::ofstream(base / "text.psd") << "these are not the bytes of a layered picture";
    // The last path is the scratch folder itself: something that exists but is not a file.
    const std::filesystem::path paths[] = {base / "text.psd", base / "missing.psd", base};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        MenuDesign design = scribbled();
        std::string reason;
        EXPECT_FALSE(analyzeDesign(FileSpec{path}, design, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(testing::sameRecord(design, scribbled()));
    }
    // Without a reason pointer, refusal is quiet.
    MenuDesign design;
    EXPECT_FALSE(analyzeDesign(FileSpec{base / "missing.psd"}, design));
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// Lets a byte list mix characters and numbers; a value above 255 would keep only its low eight
// bits.
std::vector<std::uint8_t> bytesOf(std::initializer_list<unsigned> values)
{
    std::vector<std::uint8_t> out;
    for (unsigned v : values) {
        out.push_back(std::uint8_t(v));
    }
    return out;
}

TEST_F(AnalyzeDesign, FrameFollowsTheSizeAndThePixelAspectRatio)
{
    using testing::PsdImageResource;
    using testing::pixelAspectRatioResource;
    const PsdImageResource shortRatio{1064, bytesOf({0, 0, 0, 1, 0x3F, 0xF3, 0x60, 0x00})};
    const PsdImageResource otherResource{1005, bytesOf({1, 2, 3})};   // odd length, padded
    struct Case {
        const char* what;
        int height;
        std::vector<PsdImageResource> resources;
        // Spells out the resource section byte by byte, for damage that a list of resources cannot
        // express. An empty {} in the table means nullopt, not a section of no bytes.
        std::optional<std::vector<std::uint8_t>> raw;
        VideoStandard standard;
        DisplayAspect aspect;
    };
    // The height decides the standard and the pixel ratio the shape: 720 × 1.2121 / 480 is about
    // 1.82, near 16:9, while 720 × 0.9091 / 480 is about 1.36, near 4:3. Square NTSC pixels give
    // 1.5, which counts as 4:3. A missing, damaged or senseless ratio also ends at 4:3.
    const Case cases[] = {
        {"NTSC without a ratio", 480, {}, {}, VideoStandard::Ntsc, DisplayAspect::Standard4x3},
        {"NTSC 4:3 pixels", 480, {pixelAspectRatioResource(0.9091)}, {}, VideoStandard::Ntsc, DisplayAspect::Standard4x3},
        {"NTSC 16:9 pixels", 480, {pixelAspectRatioResource(1.2121)}, {}, VideoStandard::Ntsc, DisplayAspect::Wide16x9},
        {"NTSC square pixels", 480, {pixelAspectRatioResource(1.0)}, {}, VideoStandard::Ntsc, DisplayAspect::Standard4x3},
        {"PAL without a ratio", 576, {}, {}, VideoStandard::Pal, DisplayAspect::Standard4x3},
        {"PAL 4:3 pixels", 576, {pixelAspectRatioResource(1.0940)}, {}, VideoStandard::Pal, DisplayAspect::Standard4x3},
        {"PAL 16:9 pixels", 576, {pixelAspectRatioResource(1.4587)}, {}, VideoStandard::Pal, DisplayAspect::Wide16x9},
        {"PAL 16:9 after another resource", 576, {otherResource, pixelAspectRatioResource(1.4587)}, {},
         VideoStandard::Pal, DisplayAspect::Wide16x9},
        {"a ratio cut short", 576, {shortRatio}, {}, VideoStandard::Pal, DisplayAspect::Standard4x3},
        {"a ratio that is not a number", 480, {pixelAspectRatioResource(std::nan(""))}, {},
         VideoStandard::Ntsc, DisplayAspect::Standard4x3},
        {"an infinite ratio", 480, {pixelAspectRatioResource(INFINITY)}, {}, VideoStandard::Ntsc,
         DisplayAspect::Standard4x3},
        {"a negative ratio", 480, {pixelAspectRatioResource(-1.46)}, {}, VideoStandard::Ntsc,
         DisplayAspect::Standard4x3},
        {"a resource longer than the section", 576, {},
         bytesOf({'8', 'B', 'I', 'M', 0x04, 0x28, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x3F, 0xF7, 0x5C, 0x28}),
         VideoStandard::Pal, DisplayAspect::Standard4x3},
        {"a section without a signature", 576, {}, bytesOf({'X', 'B', 'I', 'M', 0x04, 0x28, 0, 0, 0, 0, 0, 12}),
         VideoStandard::Pal, DisplayAspect::Standard4x3},
        {"a name running past the section", 480, {}, bytesOf({'8', 'B', 'I', 'M', 0x04, 0x28, 200, 0, 0, 0, 0, 0}),
         VideoStandard::Ntsc, DisplayAspect::Standard4x3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::PsdDocument doc = testing::menuDocument(menuFixture(720, c.height));
        doc.resources = c.resources;
        doc.rawResources = c.raw;
        const std::filesystem::path path = scratch_.path() / "frame.psd";
        testing::writePsdFile(doc, path);
        MenuDesign design;
        std::string reason;
        // A bad ratio must not cause a refusal; the design is still analysed.
        ASSERT_TRUE(analyzeDesign(FileSpec{path}, design, &reason)) << reason;
        EXPECT_EQ(design.frame, designFrameOf(c.standard, c.aspect));
    }
}

TEST_F(AnalyzeDesign, PalDesignsAreScannedDownToTheirLastRow)
{
    MenuFixture fixture = menuFixture(720, 576);
    // Both areas lie below row 480, so a scan of NTSC height would miss them, and the main
    // button's reaches the bottom edge: its exclusive end 576 becomes 575, the last row.
    fixture.buttonAreas = testing::keyColorLayer(
        "Button areas", {{0, 500, 100, 540, 200}, {kButtonMain, 560, 600, 576, 700}}, 720, 576);
    MenuDesign design;
    ASSERT_TRUE(analyzeDesign(write(fixture), design));
    EXPECT_EQ(design.frame, designFrameOf(VideoStandard::Pal));
    EXPECT_EQ(design.frame.rate, (FrameRate{25, 1}));
    EXPECT_EQ(design.buttonRegions.rects[0], (Rect16{500, 100, 539, 199}));
    EXPECT_EQ(design.buttonRegions.rects[kButtonMain], (Rect16{560, 600, 575, 699}));
}

}  // namespace
}  // namespace kestrel
