// Modes, selections, clicks, invalidation and decoding of the preview renderer.

#include <gtest/gtest.h>

#include <QPoint>

#include <vector>

#include "imaging/port.h"
#include "tests/preview/preview_fixture.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Tests of this fixture start with an importer attached and the sample design set, but with no
// mode chosen by the test. The importer's record of draws therefore already holds entries when a
// test body begins.
class RendererStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer.attachImporter(&importer);
        renderer.setDesign(sampleDesign());
    }
    // Colours come back as 0xRRGGBB without alpha: the 0xFF00FF00 that scribble() writes is read
    // here as 0x00FF00.
    std::uint32_t px(int x, int y) const { return pixelAt(*renderer.composed(), x, y); }
    // Marks a pixel of the composed picture, to see whether the picture is composed again.
    void scribble() { writePixelArgb(*renderer.composed()->pixelMap(), 700, 470, 0xFF00FF00u); }
    // The green pixel survives until a composition writes over (700, 470), near the bottom right
    // corner of the 720 x 480 picture. A test must call scribble() again after each composition it
    // has provoked.
    bool scribbled() const { return px(700, 470) == 0x00FF00; }

    FakeImporter importer;
    CountingInvalidator invalidator;
    // Declared last because it keeps pointers to the two members above. They are built before it
    // and destroyed after it, so the pointers stay valid for the renderer's whole life.
    PreviewRenderer renderer{&invalidator};
};

TEST_F(RendererStateTest, LayersAreDecodedOnceWhenTheImporterIsAttached)
{
    // The four source layers, then the subpicture and the chart over black and over white.
    const std::vector<std::uint32_t> atAttach{2, 5, 6, 8, 3, 3, 10, 10};
    // The order counts as well as the numbers. Images 3 and 10 appear twice because each is drawn
    // once per background.
    EXPECT_EQ(importer.drawnImages, atAttach);
    // Subpicture and colour chart come round twice, so a second visit is also shown to need no new
    // draw.
    for (std::uint16_t mode : {kModeBackground, kModeSubpicture, kModeColorChart, kModeButtonArea,
                               kModeButtonMask, kModeThumbnailArea, kModeThumbnailMask, kModeNavigation,
                               kModeText, kModeSubpicture, kModeColorChart}) {
        renderer.setMode(mode);
    }
    renderer.setMode(kModeNavigation);
    renderer.selectNavButton(0);
    // A new design and changes of selection compose pictures too, yet they must work from the
    // layers already decoded.
    renderer.setDesign(sampleDesign());
    renderer.setMode(kModeText);
    renderer.selectTextButton(kAllButtons);
    EXPECT_EQ(importer.drawnImages, atAttach);
}

// Over black this layer gives (127, 0, 127) and over white (255, 127, 255). The result depends on
// what lies below, so no fixed picture can stand for the layer and the importer has to draw it on
// each use.
TEST(RendererPartlyCoveringLayerTest, IsDrawnThroughTheImporterEachTime)
{
    // A subpicture that mixes half and half with what lies under it.
    FakeImporter importer;
    importer.setLayer(3, [](PixelMap& pm) {
        // Only the top left 10 x 10 pixels are mixed. That is why (5, 5) is checked for the blend
        // and (15, 15) for the untouched background.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const std::uint32_t under = readPixelArgb(pm, x, y);
                const std::uint32_t r = (((under >> 16) & 0xFF) + 0xFF) / 2;
                const std::uint32_t g = ((under >> 8) & 0xFF) / 2;
                const std::uint32_t b = ((under & 0xFF) + 0xFF) / 2;
                writePixelArgb(pm, x, y, 0xFF000000u | r << 16 | g << 8 | b);
            }
        }
    });
    PreviewRenderer renderer(nullptr);
    renderer.attachImporter(&importer);
    renderer.setDesign(sampleDesign());
    renderer.setMode(kModeBackground);
    // Taken after the background mode is set, so the differences below count the draws of the
    // subpicture mode alone.
    const std::size_t drawsAtAttach = importer.drawnImages.size();

    renderer.setMode(kModeSubpicture);
    EXPECT_EQ(importer.drawnImages.size(), drawsAtAttach + 1);
    EXPECT_EQ(importer.drawnImages.back(), 3u);
    // Worked from a background of 0x204060: red (32 + 255) / 2 = 143, green 64 / 2 = 32, blue (96
    // + 255) / 2 = 175, which makes 0x8F20AF.
    const std::uint32_t once = ((0x20 + 0xFF) / 2) << 16 | (0x40 / 2) << 8 | (0x60 + 0xFF) / 2;
    EXPECT_EQ(pixelAt(*renderer.composed(), 5, 5), once);
    EXPECT_EQ(pixelAt(*renderer.composed(), 15, 15), kBackgroundColor);

    renderer.setMode(kModeSubpicture);   // over the picture that already has it
    EXPECT_EQ(importer.drawnImages.size(), drawsAtAttach + 2);
    // The same mix applied to 0x8F20AF gives 0xC710D7. If the mode restored the background first,
    // the pixel would still be 0x8F20AF.
    const std::uint32_t twice = (((once >> 16) + 0xFF) / 2) << 16 | (((once >> 8) & 0xFF) / 2) << 8 |
                                ((once & 0xFF) + 0xFF) / 2;
    EXPECT_EQ(pixelAt(*renderer.composed(), 5, 5), twice);
}

TEST_F(RendererStateTest, SubpictureIsDrawnOverThePreviousPicture)
{
    renderer.setMode(kModeButtonArea);
    // The snapshot is a copy, needed because the next mode draws into the picture that is already
    // there.
    std::vector<std::uint32_t> before = snapshot(*renderer.composed());
    renderer.setMode(kModeSubpicture);
    std::vector<std::uint32_t> after = snapshot(*renderer.composed());
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 720; ++x) {
            // Point16 takes the vertical coordinate first, hence y before x.
            const bool inLayer = pointInsideRect(Point16{static_cast<std::int16_t>(y), static_cast<std::int16_t>(x)},
                                                 kSubpictureRect);
            // Snapshots are stored row by row, 720 pixels each: x = 15, y = 2 is entry 2 * 720 +
            // 15 = 1455.
            const std::size_t i = static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x);
            // A fatal assertion stops at the first wrong pixel, where an EXPECT could report up to
            // 345600 of them.
            ASSERT_EQ(after[i], inLayer ? kSubpictureColor : before[i]) << x << ", " << y;
        }
    }
}

TEST_F(RendererStateTest, ColourChartOfATenImageFile)
{
    // Starts from another picture, so that pixels the chart failed to cover would lower the count.
    renderer.setMode(kModeButtonArea);
    renderer.setMode(kModeColorChart);
    EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kChartColor), 720 * 480);
}

TEST(RendererColourChartTest, NineImageFileShowsWhite)
{
    // With nine images there is no image 10 to decode. The expected draws therefore end after the
    // subpicture's two, and the chart mode must paint white over the button areas instead of
    // leaving them visible.
    FakeImporter importer(9);
    PreviewRenderer renderer(nullptr);
    renderer.attachImporter(&importer);
    renderer.setDesign(sampleDesign());
    renderer.setMode(kModeButtonArea);
    renderer.setMode(kModeColorChart);
    EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kWhite), 720 * 480);
    EXPECT_EQ(importer.drawnImages, (std::vector<std::uint32_t>{2, 5, 6, 8, 3, 3}));
}

TEST(RendererWithoutImporterTest, ModesThatDrawThroughTheImporterDoNothingHarmful)
{
    CountingInvalidator invalidator;
    PreviewRenderer renderer(&invalidator);
    renderer.setDesign(sampleDesign());
    renderer.setMode(kModeSubpicture);
    EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kWhite), 720 * 480);
    renderer.setMode(kModeColorChart);
    EXPECT_EQ(countColor(*renderer.composed(), renderer.frameRect(), kWhite), 720 * 480);
    // One invalidation for setDesign and one for each setMode: a mode that has nothing to draw
    // still asks for a repaint.
    EXPECT_EQ(invalidator.count, 3);
}

TEST_F(RendererStateTest, SettingAModeComposesAgainAndResetsBothSelections)
{
    renderer.setMode(kModeNavigation);
    renderer.selectNavButton(7);
    renderer.selectTextButton(kAllButtons);
    scribble();
    // Read after both selections, which invalidate by themselves, so that only the coming setMode
    // is counted.
    const int invalidations = invalidator.count;

    // Setting the current mode is not skipped as a repeat, unlike selecting the current id. It
    // works as a full reset of picture and selections.
    renderer.setMode(kModeNavigation);
    EXPECT_EQ(renderer.mode(), kModeNavigation);
    EXPECT_EQ(renderer.navSelection(), kNoButton);
    EXPECT_EQ(renderer.textSelection(), kNoButton);
    EXPECT_FALSE(scribbled());
    // Button ids start at 0, so id 7 is the button labelled 8. Its red frame crossed this pixel
    // while it was selected.
    EXPECT_EQ(px(405, 300), kWhite) << "frame of 8 no longer red";
    // Resetting two selections and composing again add up to a single repaint request.
    EXPECT_EQ(invalidator.count, invalidations + 1);
}

TEST_F(RendererStateTest, UnusedModeComposesNothing)
{
    renderer.setMode(kModeButtonArea);
    renderer.selectTextButton(3);
    scribble();
    // The number is stored and the selections are reset as for other modes, but the old picture
    // stays in place, green pixel included.
    renderer.setMode(5);
    EXPECT_EQ(renderer.mode(), 5);
    EXPECT_EQ(renderer.textSelection(), kNoButton);
    EXPECT_TRUE(scribbled());
    // In navigation mode this same point hits button 1, so the refusal comes from the mode and not
    // from the position.
    EXPECT_EQ(renderer.handleClick(Point16{115, 230}), false);
}

// Which selection operation, in which mode; whether it composes the picture again.
struct SelectCase {
    std::uint16_t mode;
    bool nav;
    // True only where the selection belongs to the mode: navigation selection in kModeNavigation,
    // text selection in kModeText. The other four cases change the stored id and leave the picture
    // as it is.
    bool recomposes;
};

class SelectTest : public RendererStateTest, public ::testing::WithParamInterface<SelectCase> {
protected:
    // Picks the operation from the parameter, so one test body serves both selections. selection()
    // must choose by the same flag, or the test would read the id it did not set.
    bool select(ButtonId id) { return GetParam().nav ? renderer.selectNavButton(id) : renderer.selectTextButton(id); }
    ButtonId selection() const { return GetParam().nav ? renderer.navSelection() : renderer.textSelection(); }
};

TEST_P(SelectTest, ChangeInvalidatesAndTheCurrentIdChangesNothing)
{
    renderer.setMode(GetParam().mode);
    scribble();
    int invalidations = invalidator.count;

    // setMode has just reset both selections to kNoButton, so 5 is certain to be a change.
    EXPECT_TRUE(select(5));
    EXPECT_EQ(selection(), 5);
    // The repaint is requested even in the cases where the picture is not composed again.
    EXPECT_EQ(invalidator.count, invalidations + 1);
    EXPECT_EQ(scribbled(), !GetParam().recomposes);

    // Marked again because the recomposing cases have just wiped the first mark.
    scribble();
    invalidations = invalidator.count;
    EXPECT_FALSE(select(5));
    EXPECT_EQ(selection(), 5);
    EXPECT_EQ(invalidator.count, invalidations) << "no repaint";
    EXPECT_TRUE(scribbled()) << "not composed again";

    // The two special ids follow the same rule as button numbers: changing to them reports true,
    // repeating one reports false.
    EXPECT_TRUE(select(kAllButtons));
    EXPECT_TRUE(select(kNoButton));
    EXPECT_FALSE(select(kNoButton));
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectTest,
                         ::testing::Values(SelectCase{kModeNavigation, true, true},
                                           SelectCase{kModeNavigation, false, false},
                                           SelectCase{kModeText, false, true},
                                           SelectCase{kModeText, true, false},
                                           SelectCase{kModeButtonArea, true, false},
                                           SelectCase{kModeButtonArea, false, false}));

TEST_F(RendererStateTest, SetDesignComposesOnlyTheNavigationPictureAgain)
{
    MenuDesign changed = sampleDesign();
    changed.navLinks[0].left = kButtonNext;   // "N" instead of "8"

    renderer.setMode(kModeButtonArea);
    scribble();
    int invalidations = invalidator.count;
    renderer.setDesign(changed);
    // The button area picture does not depend on the links, so it is kept. The view is asked to
    // repaint all the same.
    EXPECT_TRUE(scribbled());
    EXPECT_EQ(invalidator.count, invalidations + 1) << "the unchanged picture is repainted";

    renderer.setMode(kModeNavigation);
    // The changed design is still set here, so this is the reference picture for it. The test then
    // goes to the sample design and back, and must arrive at identical pixels.
    const std::vector<std::uint32_t> before = snapshot(*renderer.composed());
    renderer.setDesign(sampleDesign());
    scribble();
    invalidations = invalidator.count;
    renderer.setDesign(changed);
    EXPECT_FALSE(scribbled());
    EXPECT_EQ(invalidator.count, invalidations + 1);
    EXPECT_EQ(snapshot(*renderer.composed()), before);
    EXPECT_EQ(renderer.design().navLinks[0].left, kButtonNext);
}

// --- clicks ---------------------------------------------------------------------------------------

struct Click {
    Point16 at;              // v, h
    bool changed;
    ButtonId selection;      // afterwards
};

MenuDesign overlappingDesign()
{
    MenuDesign d = sampleDesign();
    // Rect16 holds top, left, bottom, right, and the bottom and right edges lie outside: this one
    // covers rows 200..259 and columns 300..379.
    d.buttonRegions.rects[3] = Rect16{200, 300, 260, 380};
    d.buttonRegions.rects[7] = Rect16{230, 340, 290, 420};   // overlaps 3 at h 340..379, v 230..259
    d.buttonRegions.rects[kButtonMain] = Rect16{0, 600, 60, 720};
    // The same two rectangles go into the action regions, so the overlap can be tested in text
    // mode as well as in navigation mode.
    d.actionRegions.rects[3] = Rect16{200, 300, 260, 380};
    d.actionRegions.rects[7] = Rect16{230, 340, 290, 420};
    return d;
}

TEST_F(RendererStateTest, NavigationClicksSelectTheHighestIdUnderThePoint)
{
    renderer.setDesign(overlappingDesign());
    renderer.setMode(kModeNavigation);
    // The rows run in order on one renderer, and each starts from the selection the row before
    // left. A false can thus mean a miss, as at (470, 710), or a hit on the button already
    // selected, as at (240, 379).
    const Click clicks[] = {
        {{240, 350}, true, 7},             // inside 3 and 7
        {{210, 310}, true, 3},             // inside 3 only
        {{280, 400}, true, 7},             // inside 7 only
        {{470, 710}, false, 7},            // outside every region: unchanged
        {{240, 379}, false, 7},            // last column of 3, still inside 7
        {{30, 650}, false, 7},             // the Main button is no navigation target
        {{115, 230}, true, 0},             // button 1
        {{100, 200}, false, 0},            // its top-left pixel
        {{80, 60}, false, 0},              // a region on a single row
    };
    for (const Click& c : clicks) {
        EXPECT_EQ(renderer.handleClick(c.at), c.changed) << c.at.v << ", " << c.at.h;
        EXPECT_EQ(renderer.navSelection(), c.selection) << c.at.v << ", " << c.at.h;
    }
    EXPECT_EQ(renderer.textSelection(), kNoButton);
}

TEST_F(RendererStateTest, TextClicksNeverHitTheMainTextArea)
{
    renderer.setDesign(overlappingDesign());
    renderer.setMode(kModeText);
    // The main text area is clicked first with nothing selected and last with 5 selected. Neither
    // click may alter the selection, so a miss does not clear it.
    const Click clicks[] = {
        {{30, 300}, false, kNoButton},     // only inside the main text area
        {{240, 350}, true, 7},
        {{390, 500}, true, 5},             // text area 6
        {{30, 300}, false, 5},
    };
    for (const Click& c : clicks) {
        EXPECT_EQ(renderer.handleClick(c.at), c.changed) << c.at.v << ", " << c.at.h;
        EXPECT_EQ(renderer.textSelection(), c.selection) << c.at.v << ", " << c.at.h;
    }
    EXPECT_EQ(renderer.navSelection(), kNoButton);
}

TEST_F(RendererStateTest, ClicksInOtherModesChangeNothing)
{
    for (std::uint16_t mode : {kModeBackground, kModeSubpicture, kModeColorChart, kModeButtonArea,
                               kModeButtonMask, kModeThumbnailArea, kModeThumbnailMask}) {
        renderer.setMode(mode);
        // Taken inside the loop because each setMode adds an invalidation of its own.
        const int invalidations = invalidator.count;
        EXPECT_FALSE(renderer.handleClick(Point16{115, 230})) << "mode " << mode;
        EXPECT_EQ(renderer.navSelection(), kNoButton);
        EXPECT_EQ(renderer.textSelection(), kNoButton);
        EXPECT_EQ(invalidator.count, invalidations);
    }
}

// --- present --------------------------------------------------------------------------------------

TEST_F(RendererStateTest, PresentRepeatsPixelsAtWholeMultiplesAndAveragesWhenSmaller)
{
    renderer.setMode(kModeNavigation);
    renderer.selectNavButton(0);
    const Offscreen& composed = *renderer.composed();
    // Takes width before height, while Rect16 wants the bottom, that is the height, before the
    // right edge.
    const auto screenOf = [](int w, int h) {
        return Rect16{0, 0, static_cast<std::int16_t>(h), static_cast<std::int16_t>(w)};
    };

    for (const int k : {1, 2, 3}) {
        Offscreen screen(screenOf(720 * k, 480 * k), 32);
        screen.fill(0xFF000000u);
        renderer.present(screen.port(), screenOf(720 * k, 480 * k));
        // Mismatches are counted and checked once per scale, since scale 3 alone compares 3110400
        // pixels.
        int wrong = 0;
        for (int y = 0; y < 480 * k; ++y) {
            for (int x = 0; x < 720 * k; ++x) {
                // Integer division leads back to the source pixel: at scale 3 the screen pixel (7,
                // 4) must show composed pixel (2, 1).
                wrong += pixelAt(screen, x, y) != pixelAt(composed, x / k, y / k) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << k;
    }

    // Half size: every pixel is the mean of its 2 x 2 block, channel by channel, rounded.
    Offscreen half(screenOf(360, 240), 32);
    renderer.present(half.port(), screenOf(360, 240));
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 360; ++x) {
            std::uint32_t expected = 0;
            // Channels are averaged one at a time, so that the sum of one cannot carry into its
            // neighbour.
            for (const int shift : {16, 8, 0}) {
                int sum = 0;
                for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                    sum += (pixelAt(composed, 2 * x + p.x(), 2 * y + p.y()) >> shift) & 0xFF;
                }
                // Adding 2 before dividing by 4 rounds to nearest, halves upwards: values 0, 0,
                // 255, 255 sum to 510 and give 128, where plain division would give 127.
                expected |= std::uint32_t((sum + 2) / 4) << shift;
            }
            wrong += pixelAt(half, x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    renderer.present(nullptr, screenOf(720, 480));   // no port: nothing happens
}

}  // namespace
}  // namespace kestrel
