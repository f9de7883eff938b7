// The pictures of the preview modes, pixel by pixel.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/port.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"
#include "tests/preview/preview_fixture.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Checks what PreviewRenderer composes by reading pixels out of its buffers. The PictureTest
// fixture feeds a renderer from a fake importer and the sample design; tables of cases then set a
// mode, in some tests a selection too, and compare chosen pixels with the colours expected of
// layers, frames and label boxes. Glyphs are not spelled out in the tables: the label tests draw
// the same text alone into a reference buffer and compare, and skip themselves when text measures
// no width. The tests at the end call the static helpers for label boxes and counted strings
// directly, without a picture.
constexpr std::uint32_t kBg = kBackgroundColor;
constexpr std::uint32_t kArt = kArtColor;
// Image 8 inverted within a thumbnail region.
constexpr std::uint32_t kThumbLeftInverted = 0x010101u * (255 - kThumbGrayLeft);
// 255 - 0xC0 is 63, which gives the gray 0x3F3F3F; on the left, 255 - 0x40 is 191, which gives
// 0xBFBFBF.
constexpr std::uint32_t kThumbRightInverted = 0x010101u * (255 - kThumbGrayRight);

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer.attachImporter(&importer);
        renderer.setDesign(sampleDesign());
    }
    // Takes x before y, while the rectangles in this test put the vertical coordinate first: the
    // top-left pixel of region {100, 200, 130, 260} is px(200, 100).
    std::uint32_t px(int x, int y) const { return pixelAt(*renderer.composed(), x, y); }

    FakeImporter importer;
    CountingInvalidator invalidator;
    // Declared last, so it is built after the importer and the invalidator it points to and
    // destroyed before them.
    PreviewRenderer renderer{&invalidator};
};

struct PixelCase {
    std::uint16_t mode;
    int x;
    int y;
    std::uint32_t rgb;
    const char* what;
};

// GoogleTest prints the parameter of a failing case through this operator; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PixelCase& c)
{
    return os << "mode " << c.mode << " (" << c.x << ", " << c.y << "): " << c.what;
}

class ModePixelTest : public PictureTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(ModePixelTest, PixelHasTheColourOfThePicture)
{
    const PixelCase& c = GetParam();
    renderer.setMode(c.mode);
    EXPECT_EQ(px(c.x, c.y), c.rgb) << c.what;
}

// Button "1" is the region top 100, left 200, bottom 130, right 260 (no artwork shows there);
// button "8" is top 300, left 400, bottom 340, right 480 (artwork shows). Label boxes of "1":
// centre 109/222/121/238, left 109/200/121/216, up 100/222/112/238, right 109/244/121/260,
// down 118/222/130/238.
const PixelCase kPixelCases[] = {
    {kModeBackground, 0, 0, kBg, "background, even where the subpicture would be"},
    {kModeBackground, 230, 115, kBg, "no regions drawn"},
    {kModeBackground, 719, 479, kBg, "bottom-right corner"},

    {kModeButtonArea, 205, 105, kBg, "button 1 inside: image 6 black, no artwork"},
    {kModeButtonArea, 405, 305, kArt, "button 8 inside: image 6 white, artwork"},
    {kModeButtonArea, 380, 200, kBg, "artwork outside every region stays hidden"},
    {kModeButtonArea, 222, 109, kWhite, "label box top-left"},
    {kModeButtonArea, 237, 109, kWhite, "label box top-right"},
    {kModeButtonArea, 222, 120, kWhite, "label box bottom-left"},
    {kModeButtonArea, 237, 120, kWhite, "label box bottom-right"},
    {kModeButtonArea, 221, 115, kBg, "left of the label box"},
    {kModeButtonArea, 238, 115, kBg, "right of the label box"},
    {kModeButtonArea, 230, 108, kBg, "above the label box"},
    {kModeButtonArea, 230, 121, kBg, "below the label box"},
    {kModeButtonArea, 210, 100, kWhite, "frame top"},
    {kModeButtonArea, 200, 115, kWhite, "frame left"},
    {kModeButtonArea, 259, 115, kWhite, "frame right"},
    {kModeButtonArea, 210, 129, kWhite, "frame bottom"},
    {kModeButtonArea, 199, 115, kBg, "left of the region"},
    {kModeButtonArea, 260, 115, kBg, "right of the region"},
    {kModeButtonArea, 210, 130, kBg, "below the region"},
    {kModeButtonArea, 432, 314, kWhite, "button 8 label box top-left"},
    {kModeButtonArea, 447, 325, kWhite, "button 8 label box bottom-right"},
    {kModeButtonArea, 431, 320, kArt, "button 8 left of its box"},
    {kModeButtonArea, 405, 300, kWhite, "button 8 frame"},
    {kModeButtonArea, 75, 80, kBg, "region on a single row is absent"},

    {kModeButtonMask, 205, 105, kWhite, "button 1: image 6 black, inverted"},
    {kModeButtonMask, 405, 305, kBlack, "button 8: image 6 white, inverted"},
    {kModeButtonMask, 432, 314, kWhite, "button 8 label box top-left"},
    {kModeButtonMask, 447, 325, kWhite, "button 8 label box bottom-right"},
    {kModeButtonMask, 431, 320, kBlack, "button 8 left of its box"},
    {kModeButtonMask, 405, 300, kWhite, "button 8 frame top"},
    {kModeButtonMask, 479, 320, kWhite, "button 8 frame right"},
    {kModeButtonMask, 380, 200, kBg, "mask outside every region"},
    {kModeButtonMask, 399, 320, kBg, "left of button 8"},
    {kModeButtonMask, 75, 80, kBg, "region on a single row is absent"},

    {kModeThumbnailArea, 105, 205, kWhite, "thumbnail 1 white"},
    {kModeThumbnailArea, 505, 205, kWhite, "thumbnail P white"},
    {kModeThumbnailArea, 150, 200, kWhite, "frame on the white area"},
    {kModeThumbnailArea, 150, 199, kBg, "above thumbnail 1"},
    {kModeThumbnailArea, 99, 230, kBg, "left of thumbnail 1"},
    {kModeThumbnailArea, 190, 230, kBg, "right of thumbnail 1"},
    {kModeThumbnailArea, 150, 260, kBg, "below thumbnail 1"},
    {kModeThumbnailArea, 75, 80, kBg, "region on a single row is absent"},

    {kModeThumbnailMask, 105, 205, kThumbLeftInverted, "thumbnail 1: image 8 inverted"},
    {kModeThumbnailMask, 505, 205, kThumbRightInverted, "thumbnail P: image 8 inverted"},
    {kModeThumbnailMask, 137, 224, kThumbLeftInverted, "label box corner: no white box"},
    {kModeThumbnailMask, 152, 235, kThumbLeftInverted, "label box corner: no white box"},
    {kModeThumbnailMask, 150, 200, kWhite, "frame top"},
    {kModeThumbnailMask, 100, 230, kWhite, "frame left"},
    {kModeThumbnailMask, 189, 230, kWhite, "frame right"},
    {kModeThumbnailMask, 150, 259, kWhite, "frame bottom"},
    {kModeThumbnailMask, 150, 199, kBg, "above thumbnail 1"},
    {kModeThumbnailMask, 99, 230, kBg, "left of thumbnail 1"},
    {kModeThumbnailMask, 75, 80, kBg, "region on a single row is absent"},

    // The worked example: every box white at its corners, the background just outside.
    {kModeNavigation, 205, 105, kBg, "button 1 inside: no artwork"},
    {kModeNavigation, 405, 305, kArt, "button 8 inside: artwork"},
    {kModeNavigation, 222, 113, kWhite, "centre box left edge"},
    {kModeNavigation, 237, 116, kWhite, "centre box right edge"},
    {kModeNavigation, 221, 113, kBg, "left of the centre box"},
    {kModeNavigation, 238, 116, kBg, "right of the centre box"},
    {kModeNavigation, 200, 109, kWhite, "left box top-left"},
    {kModeNavigation, 215, 109, kWhite, "left box top-right"},
    {kModeNavigation, 200, 120, kWhite, "left box bottom-left"},
    {kModeNavigation, 215, 120, kWhite, "left box bottom-right"},
    {kModeNavigation, 216, 115, kBg, "right of the left box"},
    {kModeNavigation, 208, 108, kBg, "above the left box"},
    {kModeNavigation, 208, 121, kBg, "below the left box"},
    {kModeNavigation, 222, 100, kWhite, "up box top-left"},
    {kModeNavigation, 237, 100, kWhite, "up box top-right"},
    {kModeNavigation, 222, 111, kWhite, "up box bottom-left"},
    {kModeNavigation, 237, 111, kWhite, "up box bottom-right"},
    {kModeNavigation, 221, 101, kBg, "left of the up box"},
    {kModeNavigation, 238, 101, kBg, "right of the up box"},
    {kModeNavigation, 230, 99, kBg, "above the up box (outside the region)"},
    {kModeNavigation, 244, 109, kWhite, "right box top-left"},
    {kModeNavigation, 259, 109, kWhite, "right box top-right"},
    {kModeNavigation, 244, 120, kWhite, "right box bottom-left"},
    {kModeNavigation, 259, 120, kWhite, "right box bottom-right"},
    {kModeNavigation, 243, 115, kBg, "left of the right box"},
    {kModeNavigation, 250, 108, kBg, "above the right box"},
    {kModeNavigation, 250, 121, kBg, "below the right box"},
    {kModeNavigation, 260, 115, kBg, "right of the right box (outside the region)"},
    {kModeNavigation, 222, 118, kWhite, "down box top-left"},
    {kModeNavigation, 237, 118, kWhite, "down box top-right"},
    {kModeNavigation, 222, 129, kWhite, "down box bottom-left"},
    {kModeNavigation, 237, 129, kWhite, "down box bottom-right"},
    {kModeNavigation, 221, 125, kBg, "left of the down box"},
    {kModeNavigation, 238, 125, kBg, "right of the down box"},
    {kModeNavigation, 230, 130, kBg, "below the down box (outside the region)"},
    {kModeNavigation, 210, 100, kWhite, "frame, nothing selected"},
    {kModeNavigation, 75, 80, kBg, "region on a single row is absent"},

    {kModeText, 105, 385, kWhite, "text area 1 white"},
    {kModeText, 405, 385, kWhite, "text area 6 white"},
    {kModeText, 25, 25, kWhite, "main text area white"},
    {kModeText, 150, 380, kWhite, "frame, nothing selected"},
    {kModeText, 99, 400, kBg, "left of text area 1"},
    {kModeText, 300, 400, kBg, "right of text area 1"},
    {kModeText, 150, 420, kBg, "below text area 1"},
    {kModeText, 205, 105, kBg, "button regions are not drawn"},
    {kModeText, 75, 80, kBg, "region on a single row is absent"},
};

// Each row runs as a test of its own on a fresh renderer. Many rows come in pairs on the two sides
// of an edge, because right and bottom are exclusive: button 1 ends at right 260, so column 259 is
// white frame and column 260 is background again. The region on a single row has top 80 and bottom
// 80, holds no pixel and must leave the background alone.
INSTANTIATE_TEST_SUITE_P(Modes, ModePixelTest, ::testing::ValuesIn(kPixelCases));

TEST_F(PictureTest, BackgroundModeShowsLayerTwoEverywhere)
{
    // Going through the button picture first leaves frames and label boxes in the composed buffer,
    // which the background picture then has to cover completely.
    renderer.setMode(kModeButtonArea);
    renderer.setMode(kModeBackground);
    EXPECT_EQ(snapshot(*renderer.composed()), snapshot(*renderer.background()));
    EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kBg), 720 * 480);
}

TEST_F(PictureTest, SourceBuffersHoldTheirLayersAndTheButtonMaskIsInverted)
{
    EXPECT_EQ(pixelAt(*renderer.background(), 10, 10), kBg);
    EXPECT_EQ(pixelAt(*renderer.buttonArt(), 10, 10), kArt);
    // The masks keep one gray byte per pixel, yet pixelAt still returns them as RGB, so gray 0x40
    // reads as 0x404040 below.
    EXPECT_EQ(renderer.buttonMask()->depth(), 8);
    EXPECT_EQ(renderer.thumbnailMask()->depth(), 8);
    EXPECT_EQ(renderer.composed()->depth(), 32);
    EXPECT_EQ(pixelAt(*renderer.buttonMask(), 100, 100), kWhite);   // image 6 black
    EXPECT_EQ(pixelAt(*renderer.buttonMask(), 500, 100), kBlack);   // image 6 white
    // The thumbnail mask is stored as the layer has it. Its inversion shows only in the composed
    // thumbnail mask picture, unlike the button mask, which is already inverted in its buffer.
    EXPECT_EQ(pixelAt(*renderer.thumbnailMask(), 100, 100), 0x010101u * kThumbGrayLeft);
    EXPECT_EQ(pixelAt(*renderer.thumbnailMask(), 500, 100), 0x010101u * kThumbGrayRight);
}

TEST_F(PictureTest, AttachingAgainGivesTheSameBuffers)
{
    const auto mask = snapshot(*renderer.buttonMask());
    // The second load has to start from the layer again. Inverting the mask already held would
    // turn its left half from white back to black.
    renderer.attachImporter(&importer);
    EXPECT_EQ(snapshot(*renderer.buttonMask()), mask);
}

TEST(PreviewRendererTest, NewRendererIsWhiteWithNothingSelected)
{
    // Neither an invalidator nor an importer is given, so this is the state a renderer has before
    // anything is loaded.
    PreviewRenderer renderer(nullptr);
    EXPECT_EQ(renderer.mode(), kModeNone);
    EXPECT_EQ(renderer.navSelection(), kNoButton);
    EXPECT_EQ(renderer.textSelection(), kNoButton);
    EXPECT_EQ(renderer.frameRect(), (Rect16{0, 0, 480, 720}));
    for (const Offscreen* buffer : {renderer.composed(), renderer.background(), renderer.buttonArt(),
                                    renderer.buttonMask(), renderer.thumbnailMask()}) {
        // A fatal check, because the next line reads every pixel of the buffer.
        ASSERT_TRUE(buffer->isValid());
        EXPECT_EQ(countColor(*buffer, renderer.frameRect(), kWhite), 720 * 480);
    }
}

// --- frames -----------------------------------------------------------------------------------

struct FrameCase {
    std::uint16_t mode;
    // kNoButton, kAllButtons or a zero-based index, so 7 means button 8. The mode decides whether
    // it is applied to the buttons or to the text areas.
    ButtonId selection;
    // Expected frame colours of the regions, each at a frame pixel no box covers.
    struct Probe {
        int x;
        int y;
        std::uint32_t rgb;
    } probes[3];
};

class FrameColourTest : public PictureTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameColourTest, SelectedFramesAreRed)
{
    const FrameCase& c = GetParam();
    // The mode has to be set first, because setMode clears both selections; in the other order
    // every frame would come out white.
    renderer.setMode(c.mode);
    if (c.mode == kModeNavigation) {
        renderer.selectNavButton(c.selection);
    } else {
        renderer.selectTextButton(c.selection);
    }
    for (const auto& probe : c.probes) {
        EXPECT_EQ(px(probe.x, probe.y), probe.rgb) << "at " << probe.x << ", " << probe.y;
    }
}

// Mode 9 probes: buttons 1, 8, N. Mode 10 probes: text areas 1, 6 and the main text.
const FrameCase kFrameCases[] = {
    {kModeNavigation, kNoButton, {{210, 100, kWhite}, {405, 300, kWhite}, {45, 400, kWhite}}},
    {kModeNavigation, kAllButtons, {{210, 100, kRed}, {405, 300, kRed}, {45, 400, kRed}}},
    {kModeNavigation, 7, {{210, 100, kWhite}, {405, 300, kRed}, {45, 400, kWhite}}},
    {kModeNavigation, kButtonNext, {{210, 100, kWhite}, {405, 300, kWhite}, {45, 400, kRed}}},
    {kModeNavigation, 0, {{210, 129, kRed}, {479, 320, kWhite}, {99, 420, kWhite}}},
    {kModeText, kNoButton, {{150, 380, kWhite}, {450, 380, kWhite}, {300, 20, kWhite}}},
    {kModeText, kAllButtons, {{150, 380, kRed}, {450, 380, kRed}, {300, 20, kRed}}},
    {kModeText, 5, {{150, 380, kWhite}, {450, 419, kRed}, {300, 59, kWhite}}},
    {kModeText, 0, {{100, 400, kRed}, {599, 400, kWhite}, {20, 40, kWhite}}},
};

// Together the rows try no selection, all, and one region at a time with the others staying white.
// The rows for index 0 probe other sides of the frames: (210, 129) is the bottom frame row of
// button 1, whose region ends before row 130.
INSTANTIATE_TEST_SUITE_P(Selections, FrameColourTest, ::testing::ValuesIn(kFrameCases));

TEST_F(PictureTest, OtherModesKeepWhiteFramesWhateverIsSelected)
{
    renderer.selectNavButton(kAllButtons);
    renderer.selectTextButton(kAllButtons);
    // setMode resets the selections; the frames of the area pictures are never red anyway.
    for (std::uint16_t mode : {kModeButtonArea, kModeButtonMask, kModeThumbnailMask}) {
        renderer.setMode(mode);
        // No layer of the fake importer is pure red, so a red pixel anywhere in the frame could
        // only come from a selected frame.
        EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kRed), 0) << "mode " << mode;
    }
}

// --- labels -----------------------------------------------------------------------------------

bool textDrawingAvailable()
{
    Offscreen scratch(Rect16{0, 0, 20, 20}, 32);
    // The text calls below name no port and work on the current one, so the scratch buffer's port
    // is put in place before the size is set and the string measured.
    PortScope scope(scratch.port());
    setTextSize(kLabelTextSize);
    const auto counted = PreviewRenderer::toPascalString("8");
    // A digit with no width is taken to mean that text cannot be drawn, and the label tests then
    // skip instead of failing.
    return measureString(counted.data()) > 0;
}

// A label drawn by itself in `box` on a buffer filled with `ground`.
std::unique_ptr<Offscreen> referenceLabel(std::string_view label, const Rect16& box, std::uint32_t ground)
{
    // The buffer has the full frame size so that a label box has the same coordinates here as in
    // the composed picture, and pixels can be compared at equal x and y.
    auto reference = std::make_unique<Offscreen>(Rect16{0, 0, 480, 720}, 32);
    reference->fill(0xFF000000u | ground);
    PortScope scope(reference->port());
    // Starts drawLabel from the reset port state, so that the reference does not depend on what a
    // new port happens to hold.
    PreviewRenderer::resetDrawingState();
    PreviewRenderer::drawLabel(label, box);
    // The scope closes only after the pointer has passed to the caller. The buffer lives on the
    // heap, so its port still exists at that moment.
    return reference;
}

struct LabelCase {
    std::uint16_t mode;
    const char* label;
    Rect16 box;
    Rect16 compared;   // the part of the box no later drawing covers
    // The colour under the glyphs: white where the picture fills the box, the inverted gray in the
    // thumbnail mask picture, which has no white box.
    std::uint32_t ground;
    const char* what;
};

std::ostream& operator<<(std::ostream& os, const LabelCase& c)
{
    return os << "mode " << c.mode << " \"" << c.label << "\": " << c.what;
}

class LabelTest : public PictureTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTest, LabelIsDrawnCentredInItsBox)
{
    if (!textDrawingAvailable()) {
        GTEST_SKIP() << "the imaging layer draws no text yet";
    }
    const LabelCase& c = GetParam();
    renderer.setMode(c.mode);
    const auto reference = referenceLabel(c.label, c.box, c.ground);
    // Without black pixels in the compared part, two empty boxes would match and the test would
    // pass without having checked a label.
    ASSERT_GT(countColor(*reference, c.compared, kBlack), 0) << "the label has glyph pixels";
    int differing = 0;
    for (int y = c.compared.top; y < c.compared.bottom; ++y) {
        for (int x = c.compared.left; x < c.compared.right; ++x) {
            differing += px(x, y) != pixelAt(*reference, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << c.what;
}

// The boxes follow from the regions: thumbnail P is 60 high and 90 wide, so a 12 x 16 box starts
// (60 - 12) / 2 = 24 below 200 and (90 - 16) / 2 = 37 right of 500. In the navigation picture
// boxes and frame overlap. The centre box spans rows 109 to 120, but the up box reaches to row 111
// and the down box starts at 118, leaving rows 112 to 117. Each neighbour box loses the one row or
// column that lies on the frame.
const LabelCase kLabelCases[] = {
    {kModeButtonArea, "8", {314, 432, 326, 448}, {314, 432, 326, 448}, kWhite, "button 8"},
    {kModeButtonArea, "N", {414, 62, 426, 78}, {414, 62, 426, 78}, kWhite, "button N"},
    {kModeButtonMask, "1", {109, 222, 121, 238}, {109, 222, 121, 238}, kWhite, "button 1"},
    {kModeThumbnailArea, "P", {224, 537, 236, 553}, {224, 537, 236, 553}, kWhite, "thumbnail P"},
    {kModeThumbnailMask, "1", {224, 137, 236, 153}, {224, 137, 236, 153}, kThumbLeftInverted,
     "thumbnail 1, on the inverted mask"},
    {kModeText, "M", {34, 352, 46, 368}, {34, 352, 46, 368}, kWhite, "main text area"},
    {kModeText, "6", {394, 492, 406, 508}, {394, 492, 406, 508}, kWhite, "text area 6"},
    // Button 1 of the navigation picture links up to N, left and right to 8, down to itself.
    {kModeNavigation, "1", {109, 222, 121, 238}, {112, 222, 118, 238}, kWhite, "own label, centre"},
    {kModeNavigation, "8", {109, 200, 121, 216}, {109, 201, 121, 216}, kWhite, "left neighbour"},
    {kModeNavigation, "N", {100, 222, 112, 238}, {101, 222, 112, 238}, kWhite, "up neighbour"},
    {kModeNavigation, "8", {109, 244, 121, 260}, {109, 244, 121, 259}, kWhite, "right neighbour"},
    {kModeNavigation, "1", {118, 222, 130, 238}, {118, 222, 129, 238}, kWhite, "down: itself"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, LabelTest, ::testing::ValuesIn(kLabelCases));

// Draws each label once through drawLabel and once by hand from measured width and font metrics,
// then compares the whole buffers, so a glyph shifted by a single pixel is noticed.
TEST(DrawLabelTest, CentredByMeasuredWidthWithTheBaselineAboveDescentAndLeading)
{
    if (!textDrawingAvailable()) {
        GTEST_SKIP() << "the imaging layer draws no text yet";
    }
    const Rect16 box{109, 222, 121, 238};
    int firstColumn[2] = {0, 0};
    int i = 0;
    for (const char* label : {"12", "N"}) {
        const auto drawn = referenceLabel(label, box, kWhite);

        // The same label drawn at the pen the rule gives.
        Offscreen expected(Rect16{0, 0, 480, 720}, 32);
        expected.fill(0xFFFFFFFFu);
        {
            PortScope scope(expected.port());
            PreviewRenderer::resetDrawingState();
            setTextSize(9);
            setTextMode(1);
            const auto counted = PreviewRenderer::toPascalString(label);
            // Measured after the text size is set, since the width depends on it.
            const int width = measureString(counted.data());
            FontMetrics m;
            fontMetrics(m);
            // 16 is the width of the box. The division drops the half pixel, so a label 9 wide
            // gets 3 pixels on its left and 4 on its right. The pen's vertical position is the
            // baseline; with a descent of 2 and a leading of 1, for example, it would be row 118
            // in a box ending at 121.
            movePen(box.left + (16 - width) / 2, box.bottom - m.descent - m.leading);
            drawCountedString(counted.data());
        }
        EXPECT_EQ(snapshot(*drawn), snapshot(expected)) << label;

        // One past the last column, so the first glyph pixel found lowers it; a label that drew
        // nothing would leave 720 here.
        firstColumn[i] = 720;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 720; ++x) {
                if (pixelAt(*drawn, x, y) != kWhite && x < firstColumn[i]) {
                    firstColumn[i] = x;
                }
            }
        }
        ++i;
    }
    // Checks the centring without using the formula again: a wider label leaves less room on its
    // left, so its first dark column has to be smaller.
    EXPECT_LT(firstColumn[0], firstColumn[1]) << "the wider label starts further left";
}

TEST(DrawLabelTest, OnlyGlyphPixelsAreTouched)
{
    if (!textDrawingAvailable()) {
        GTEST_SKIP() << "the imaging layer draws no text yet";
    }
    const Rect16 box{109, 222, 121, 238};
    // The ground is neither black nor white, so a box filled white by drawLabel, or a glyph edge
    // blended with the ground, would show up as a third colour.
    const auto drawn = referenceLabel("34", box, 0x123456);
    int glyph = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 720; ++x) {
            const std::uint32_t c = pixelAt(*drawn, x, y);
            // A fatal check stops at the first stray pixel; otherwise a wrong fill could report up
            // to 345600 failures, one for each pixel of the buffer.
            ASSERT_TRUE(c == 0x123456 || c == kBlack) << x << ", " << y;
            glyph += c == kBlack ? 1 : 0;
        }
    }
    // A buffer left at its ground colour would pass the loop, so at least one black pixel is
    // required too.
    EXPECT_GT(glyph, 0);
}

// --- label boxes --------------------------------------------------------------------------------

struct BoxCase {
    Rect16 region;
    Rect16 box;
    const char* what;
};

class LabelBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LabelBoxTest, BoxIsCentredInTheRegion)
{
    EXPECT_EQ(PreviewRenderer::labelBox(GetParam().region), GetParam().box) << GetParam().what;
}

// Each side moves in by half the excess over 16 x 12, cut towards zero, so an odd excess leaves
// the box one pixel larger. At 21 wide the excess is 5 and each side moves in 2, giving 2 to 19,
// which is 17 wide. At 13 wide the excess is -3, and each side moves out 1, from 10 to 23 to 9 to
// 24.
INSTANTIATE_TEST_SUITE_P(
    Regions, LabelBoxTest,
    ::testing::Values(BoxCase{{100, 200, 130, 260}, {109, 222, 121, 238}, "even excess: 16 x 12"},
                      BoxCase{{0, 0, 12, 21}, {0, 2, 12, 19}, "21 wide: 17 wide"},
                      BoxCase{{0, 10, 12, 23}, {0, 9, 12, 24}, "13 wide: 15 wide, one pixel out each side"},
                      BoxCase{{10, 0, 35, 16}, {16, 0, 29, 16}, "25 high: 13 high"},
                      BoxCase{{10, 0, 19, 16}, {9, 0, 20, 16}, "9 high: 11 high, reaching out"},
                      BoxCase{{0, 0, 12, 16}, {0, 0, 12, 16}, "exactly the box"}));

TEST(ToPascalStringTest, LengthByteThenTheCharacters)
{
    const PascalString s = PreviewRenderer::toPascalString("34");
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(s[1], '3');
    EXPECT_EQ(s[2], '4');
    EXPECT_EQ(PreviewRenderer::toPascalString("")[0], 0);
    // The length has to fit into one byte, so a longer string is cut off at 255; stored unchecked,
    // 300 would wrap round to 44.
    EXPECT_EQ(PreviewRenderer::toPascalString(std::string(300, 'x'))[0], 255);
}

}  // namespace
}  // namespace kestrel
