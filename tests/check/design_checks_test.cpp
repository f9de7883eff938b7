// The checks over the drawn images, each on small menu designs written with the test PSD writer:
// one table per check, every finding next to its absence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>


#include "analysis/analyze.h"
#include "check/check_design.h"
#include "tests/check/check_fixture.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::ColorArea;
using testing::FindingKey;
using testing::MenuFixture;
using testing::cleanMenu;
using testing::paint;
using testing::runCheck;

// Pixels are ARGB with alpha in the top byte, so a colour is written as kOpaque | 0xRRGGBB.
// Without kOpaque the same colour would have alpha 0 and count as transparent.
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kTransparent = 0x00000000;

// Ids of numbered buttons start at 0: key(0) paints button 1 and key(2) button 3. The id is a
// plain table index without a range check.
std::uint32_t key(ButtonId id) { return kOpaque | kKeyColorTable[id]; }

// One row of a table: a change made to a fresh cleanMenu() and the complete set of findings it
// must cause. An empty list therefore claims that nothing fires.
struct Case {
    const char* what;
    std::function<void(MenuFixture&)> change;
    // The third value of a key is the image number, which follows the layer: 2 background, 3
    // subpicture, 4 button areas, 5 artwork, 6 masks, 7 thumbnail areas, 9 text areas, 10 colour
    // chart, 11 the first layer above the chart. The fourth is the zero-based button, or kNoButton
    // when the finding is about the layer as a whole.
    std::vector<FindingKey> expected;
};

// Runs every case and compares all its findings, so that a case also shows that no other
// check fires.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        MenuFixture f = cleanMenu();
        c.change(f);
        const testing::CheckRun run = runCheck(f);
        // A failed ASSERT leaves runCases() and skips the remaining rows, but the calling test
        // carries on after the call.
        ASSERT_TRUE(run.accepted) << c.what << ": " << run.reason;
        std::vector<FindingKey> expected = c.expected;
        // keysOf() returns sorted keys, so the expected ones need the same order; tables may then
        // list them in whatever order reads best.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testing::keysOf(run.findings), expected) << c.what << testing::describe(run.findings);
    }
}

// Returns the first finding of the kind, or nullptr. The pointer goes into the caller's vector, so
// the CheckRun that owns it must stay alive and its findings unchanged while the pointer is used.
const Finding* findKind(const std::vector<Finding>& findings, FindingKind kind)
{
    for (const Finding& f : findings) {
        if (f.kind == kind) {
            return &f;
        }
    }
    return nullptr;
}

TEST(DesignCheck, CleanDesignHasNoFindingsWithOrWithoutChart)
{
    runCases({
        {"clean, with chart", [](MenuFixture&) {}, {}},
        {"clean, no chart", [](MenuFixture& f) { f.colorChart.reset(); }, {}},
    });
}

// The severity depends on whether the button still has pixels in its exact key colour: without
// them its area is lost and the near miss is an Error, with them it is a Warning. The last two
// rows of the table pin the limit: 24 levels off still counts as a near miss, 25 does not.
TEST(DesignCheck, NearMissKeyColours)
{
    runCases({
        {"button 3 one level off its key colour, no exact pixel",
         [](MenuFixture& f) { paint(f.buttonAreas, {320, 80, 362, 301, kOpaque | 0xDB0012}); },
         {{FindingKind::KeyColorNearMiss, Severity::Error, 4, 2}}},
        {"exact button 1 inside an antialiased rim",
         [](MenuFixture& f) {
             // The order matters: the off-colour rectangle is one pixel larger on each side, and
             // the exact one is painted over it, which leaves a rim one pixel wide. The other way
             // round no exact pixel would remain, and the case would be an Error.
             paint(f.buttonAreas, {149, 79, 193, 302, kOpaque | 0xF0FC01});
             paint(f.buttonAreas, {150, 80, 192, 301, key(0)});
         },
         {{FindingKind::KeyColorNearMiss, Severity::Warning, 4, 0}}},
        {"thumbnail of button 2 in a near miss",
         [](MenuFixture& f) { paint(f.thumbnailAreas, {240, 340, 301, 461, kOpaque | 0xF96405}); },
         {{FindingKind::KeyColorNearMiss, Severity::Error, 7, 1}}},
        {"main text area 24 levels off M",
         [](MenuFixture& f) { paint(f.textAreas, {110, 100, 141, 561, kOpaque | 0x979797}); },
         {{FindingKind::KeyColorNearMiss, Severity::Error, 9, kButtonMain}}},
        {"a colour 25 levels off every key colour is no near miss",
         [](MenuFixture& f) { paint(f.textAreas, {300, 100, 320, 200, kOpaque | 0x989898}); },
         {}},
    });

    MenuFixture f = cleanMenu();
    // DC is 220 and button 3's key colour has DA, 218, hence the 2 levels in the message. The
    // rectangle has 362 - 320 = 42 rows and 301 - 80 = 221 columns, and 42 x 221 gives the 9,282
    // pixels. ColorArea excludes its bottom and right edges while Rect16 includes them, so 362 and
    // 301 come back as 361 and 300.
    paint(f.buttonAreas, {320, 80, 362, 301, kOpaque | 0xDC0012});
    const testing::CheckRun run = runCheck(f);
    ASSERT_EQ(run.findings.size(), 1u);
    const Finding& miss = run.findings[0];
    EXPECT_EQ(miss.rect, (Rect16{320, 80, 361, 300})) << "inclusive bounds of the near misses";
    EXPECT_EQ(miss.message,
              "Button 3's area is missing: 9,282 pixels of 220,0,18 are 2 levels away from its key "
              "colour DA0012; colour management or antialiasing changed it. Paint the area in "
              "exactly DA0012.");
}

// The cases add to button 1 or 2 or cut from it, so that its pixels no longer fill their bounding
// box. The last row completes the L-shape to full width, rows 150-211, and the finding disappears:
// size alone is no fault.
TEST(DesignCheck, AreasThatAreNotOneRectangle)
{
    runCases({
        {"L-shape inside the top row's columns",
         [](MenuFixture& f) { paint(f.buttonAreas, {192, 90, 212, 151, key(0)}); },
         {{FindingKind::AreaNotRectangle, Severity::Warning, 4, 0}}},
        {"hole", [](MenuFixture& f) { paint(f.buttonAreas, {160, 100, 170, 120, kOpaque | 0xFFFFFF}); },
         {{FindingKind::AreaNotRectangle, Severity::Warning, 4, 0}}},
        {"two blobs of button 2",
         [](MenuFixture& f) { paint(f.buttonAreas, {330, 80, 372, 301, key(1)}); },
         {{FindingKind::AreaNotRectangle, Severity::Warning, 4, 1}}},
        {"the rectangle next to it, grown to its bounding box",
         [](MenuFixture& f) { paint(f.buttonAreas, {150, 80, 212, 301, key(0)}); },
         {}},
    });

    // Lower rows that reach further left than the top row are cut off: the area's left edge is
    // its top row's first pixel.
    MenuFixture f = cleanMenu();
    // The added rows 192-211 start at column 74, six columns left of the button's top row, which
    // starts at 80. The expected rectangle takes its bottom edge, 211, from the new rows but keeps
    // 80 on the left, and the message has to name the lost columns 74-79.
    paint(f.buttonAreas, {192, 74, 212, 151, key(0)});
    const testing::CheckRun run = runCheck(f);
    const Finding* shape = findKind(run.findings, FindingKind::AreaNotRectangle);
    ASSERT_NE(shape, nullptr) << testing::describe(run.findings);
    EXPECT_EQ(shape->rect, (Rect16{150, 80, 211, 300})) << "the rectangle analysis uses";
    EXPECT_NE(shape->message.find("columns 74-79 are left out"), std::string::npos) << shape->message;
}

// The smallest area that counts is 2 x 2. An area one pixel high or wide is an Error however long
// the other side is: 200 columns in one row fail just like a single pixel. The thin cases paint no
// mask for button 3 and still expect no MaskEmpty beside AreaTooThin.
TEST(DesignCheck, AreasOnePixelHighOrWide)
{
    runCases({
        {"2 x 2 is kept",
         [](MenuFixture& f) {
             paint(f.buttonAreas, {320, 100, 322, 102, key(2)});
             // The clean menu has no button 3 and so no white mask at this place; without this
             // line MaskEmpty would fire as well. Of the 2 x 2 pixels the last row and column are
             // left out of the mask file, so a single white pixel is what keeps the button
             // visible.
             paint(f.buttonMasks, {320, 100, 322, 102, kOpaque | 0xFFFFFF});
         },
         {}},
        {"one pixel", [](MenuFixture& f) { paint(f.buttonAreas, {320, 100, 321, 101, key(2)}); },
         {{FindingKind::AreaTooThin, Severity::Error, 4, 2}}},
        {"one row", [](MenuFixture& f) { paint(f.buttonAreas, {320, 100, 321, 300, key(2)}); },
         {{FindingKind::AreaTooThin, Severity::Error, 4, 2}}},
        {"one column", [](MenuFixture& f) { paint(f.buttonAreas, {320, 100, 362, 101, key(2)}); },
         {{FindingKind::AreaTooThin, Severity::Error, 4, 2}}},
        {"thumbnail one row high",
         [](MenuFixture& f) { paint(f.thumbnailAreas, {320, 400, 321, 500, key(0)}); },
         {{FindingKind::AreaTooThin, Severity::Error, 7, 0}}},
    });
}

// A page needs a button a player can choose: a numbered one, N or P. The thumbnail of button 2
// and the text area of button 1 are left without their buttons as well.
TEST(DesignCheck, ADesignWithoutAnyButtonArea)
{
    // The finding is about the whole layer, so it carries kNoButton instead of an id.
    const FindingKey none{FindingKind::NoButtonArea, Severity::Error, 4, kNoButton};
    const FindingKey thumbnailAlone{FindingKind::AreaWithoutButton, Severity::Warning, 7, 1};
    // Button 1's text area is reported once its button is gone. The fixture's text area for M is
    // not, even in the cases where M has no button area, so it is missing from the expected lists
    // on purpose.
    const FindingKey textAlone{FindingKind::AreaWithoutButton, Severity::Warning, 9, 0};
    // M does not make a page by itself, while N or P does. P takes over N's rectangle, where the
    // fixture's mask is already white; at another place the case would report an empty mask as
    // well.
    runCases({
        {"no area in any key colour",
         [](MenuFixture& f) { f.buttonAreas = testing::keyColorLayer("Button areas", {}); },
         {none, thumbnailAlone, textAlone}},
        {"M's area alone",
         [](MenuFixture& f) { f.buttonAreas = testing::keyColorLayer("Button areas", {{kButtonMain, 60, 200, 100, 521}}); },
         {none, thumbnailAlone, textAlone}},
        {"N's area alone is a page",
         [](MenuFixture& f) { f.buttonAreas = testing::keyColorLayer("Button areas", {{kButtonNext, 380, 500, 420, 601}}); },
         {thumbnailAlone, textAlone}},
        {"P's area alone is a page",
         [](MenuFixture& f) { f.buttonAreas = testing::keyColorLayer("Button areas", {{kButtonPrev, 380, 500, 420, 601}}); },
         {thumbnailAlone, textAlone}},
    });

    // The only areas are one level off their key colours: the near misses say which, and the
    // page still has no button.
    MenuFixture f = cleanMenu();
    // EEFD00 is one level off button 1's key colour, and the rest of the layer is opaque white, so
    // no exact key colour is left anywhere in the layer.
    f.buttonAreas = testing::areaLayer("Button areas", kOpaque | 0xFFFFFF, {{150, 80, 192, 301, kOpaque | 0xEEFD00}});
    const testing::CheckRun run = runCheck(f);
    ASSERT_TRUE(run.accepted) << run.reason;
    const Finding* finding = findKind(run.findings, FindingKind::NoButtonArea);
    ASSERT_NE(finding, nullptr) << testing::describe(run.findings);
    // There is no pixel to point at, so the finding has no rectangle, and its rect must not be
    // read.
    EXPECT_FALSE(finding->hasRect);
    EXPECT_EQ(finding->message,
              "There is no button area: no pixel of the layer is in the exact key colour of a numbered button, N "
              "or P, so the page has nothing to choose and kestrel dvd refuses it. Paint each button's area in "
              "its key colour.");
    EXPECT_NE(findKind(run.findings, FindingKind::KeyColorNearMiss), nullptr) << testing::describe(run.findings);
}

// A see-through key layer is an Error when the pixels showing through are taken for areas, and a
// Note when they add none.
TEST(DesignCheck, KeyLayersThatDoNotCoverTheCanvas)
{
    runCases({
        {"transparent thumbnail layer: the button areas beneath count as thumbnails",
         [](MenuFixture& f) {
             // Only button 2's thumbnail stays opaque here. The button areas that show through
             // explain the two extra findings: button 2's own area, rows 250-291, joins its
             // thumbnail in the same key colour and spoils the rectangle, and M turns up as a
             // thumbnail area. Button 1 shows through too, but causes no finding of its own.
             f.thumbnailAreas = testing::areaLayer("Thumbnail areas", kTransparent,
                                                   {{240, 340, 301, 461, key(1)}});
         },
         {{FindingKind::KeyLayerSeeThrough, Severity::Error, 7, kNoButton},
          {FindingKind::AreaNotRectangle, Severity::Warning, 7, 1},
          {FindingKind::AreaWithoutButton, Severity::Warning, 7, kButtonMain}}},
        {"a hole over the colour chart's gray",
         [](MenuFixture& f) { paint(f.buttonAreas, {300, 400, 310, 420, kTransparent}); },
         {{FindingKind::KeyLayerSeeThrough, Severity::Note, 4, kNoButton}}},
    });
}

// A mask is judged within its button's area: gray in rows 0-9, where no button lies, causes
// nothing. Gray, coloured or transparent pixels inside an area give one Warning per button, and a
// fully transparent mask counts as not black and white rather than as empty.
TEST(DesignCheck, ButtonMasks)
{
    runCases({
        {"all black: nothing shows",
         [](MenuFixture& f) { paint(f.buttonMasks, {150, 80, 192, 301, kOpaque}); },
         {{FindingKind::MaskEmpty, Severity::Error, 6, 0}}},
        {"white only in the last row and column, which the mask file leaves out",
         [](MenuFixture& f) {
             // Blackens the whole area first, so that the white left by the next two lines is
             // exactly row 191 and column 300. Since the mask file leaves out both, the result
             // must equal the all-black case above.
             paint(f.buttonMasks, {150, 80, 192, 301, kOpaque});
             paint(f.buttonMasks, {191, 80, 192, 301, kOpaque | 0xFFFFFF});
             paint(f.buttonMasks, {150, 300, 192, 301, kOpaque | 0xFFFFFF});
         },
         {{FindingKind::MaskEmpty, Severity::Error, 6, 0}}},
        {"soft edge", [](MenuFixture& f) { paint(f.buttonMasks, {151, 81, 152, 298, kOpaque | 0x808080}); },
         {{FindingKind::MaskNotBlackWhite, Severity::Warning, 6, 0}}},
        {"coloured", [](MenuFixture& f) { paint(f.buttonMasks, {260, 90, 262, 92, kOpaque | 0xFF0000}); },
         {{FindingKind::MaskNotBlackWhite, Severity::Warning, 6, 1}}},
        {"transparent", [](MenuFixture& f) { paint(f.buttonMasks, {250, 80, 292, 301, kTransparent}); },
         {{FindingKind::MaskNotBlackWhite, Severity::Warning, 6, 1}}},
        {"gray outside every button area", [](MenuFixture& f) { paint(f.buttonMasks, {0, 0, 10, 720, kOpaque | 0x808080}); },
         {}},
    });
}

// The fixture's subpicture already has three colours, so one more is allowed and the second
// addition is the fifth. That is why green is painted first in the cases that are meant to go over
// the limit.
TEST(DesignCheck, Subpicture)
{
    runCases({
        {"four colours",
         [](MenuFixture& f) { paint(f.subpicture, {400, 80, 410, 300, kOpaque | 0x00FF00}); },
         {}},
        {"a fifth colour",
         [](MenuFixture& f) {
             paint(f.subpicture, {400, 80, 410, 300, kOpaque | 0x00FF00});
             paint(f.subpicture, {420, 80, 430, 300, kOpaque | 0x0000FF});
         },
         {{FindingKind::SubpictureColors, Severity::Error, 3, kNoButton}}},
        {"antialiased edge between white and black",
         [](MenuFixture& f) {
             paint(f.subpicture, {10, 80, 20, 300, kOpaque | 0x00FF00});
             // With green as the fourth colour this gray is the fifth. It lies halfway between
             // white and black, so it must be reported as antialiasing and not also as one colour
             // too many. A single row is enough.
             paint(f.subpicture, {290, 80, 291, 300, kOpaque | 0x7F7F7F});
         },
         {{FindingKind::SubpictureAntialiased, Severity::Error, 3, kNoButton}}},
        {"transparent pixels", [](MenuFixture& f) { paint(f.subpicture, {0, 0, 5, 5, kTransparent}); },
         {{FindingKind::SubpictureTransparent, Severity::Error, 3, kNoButton}}},
    });

    MenuFixture f = cleanMenu();
    paint(f.subpicture, {400, 80, 410, 300, kOpaque | 0x00FF00});
    paint(f.subpicture, {420, 80, 430, 300, kOpaque | 0x0000FF});
    const testing::CheckRun run = runCheck(f);
    ASSERT_EQ(run.findings.size(), 1u) << testing::describe(run.findings);
    // The rectangle encloses just the surplus blue, not the green band in rows 400-409. The blue
    // band has 10 rows and 220 columns, which makes the 2,200 pixels in the message.
    EXPECT_EQ(run.findings[0].rect, (Rect16{420, 80, 429, 299}));
    EXPECT_NE(run.findings[0].message.find("0000FF 2,200 pixels at x 80-299, y 420-429"), std::string::npos)
        << run.findings[0].message;
}

TEST(DesignCheck, ColourChart)
{
    // Replaces the swatch around (x, y) by the chart's gray and paints `size` x `size` pixels
    // from (x - size / 2, y - size / 2).
    auto swatch = [](MenuFixture& f, int x, int y, int size, std::uint32_t argb) {
        // Wipes the 10 x 10 pixels around the point first; otherwise the rest of the fixture's
        // swatch would still surround the smaller one. ColorArea starts with the top, so y comes
        // before x although the parameters are in the other order.
        paint(*f.colorChart, {y - 5, x - 5, y + 5, x + 5, kOpaque | 0xC0C0C0});
        // The halves are whole numbers: size 3 at (90, 50) covers columns 89-91 and rows 49-51,
        // centred on the point. An even size cannot be centred: size 2 at (110, 110) covers
        // 109-110 in both directions.
        paint(*f.colorChart, {y - size / 2, x - size / 2, y - size / 2 + size, x - size / 2 + size, argb});
    };
    // A swatch needs 3 x 3 pixels around its sample point; 1 x 1 and 2 x 2 get the Warning, and so
    // does a transparent one, whatever its size. Contrast is read from blue in steps of 17: 136 is
    // 17 x 8 and passes, 130 falls between 119 and 136 and does not. The 2 x 2 case uses 136 too,
    // so that only its size is at fault.
    runCases({
        {"3 x 3 swatch", [&](MenuFixture& f) { swatch(f, 90, 50, 3, kOpaque); }, {}},
        {"1 x 1 swatch", [&](MenuFixture& f) { swatch(f, 90, 50, 1, kOpaque); },
         {{FindingKind::ChartSwatchSmall, Severity::Warning, 10, kNoButton}}},
        {"2 x 2 contrast swatch", [&](MenuFixture& f) { swatch(f, 110, 110, 2, kOpaque | 0x888888); },
         {{FindingKind::ChartSwatchSmall, Severity::Warning, 10, kNoButton}}},
        {"transparent at a sample point", [&](MenuFixture& f) { swatch(f, 70, 30, 10, kTransparent); },
         {{FindingKind::ChartSwatchSmall, Severity::Warning, 10, kNoButton}}},
        {"contrast blue 130", [&](MenuFixture& f) { swatch(f, 90, 150, 10, kOpaque | 0x828282); },
         {{FindingKind::ChartContrastValue, Severity::Warning, 10, kNoButton}}},
        {"contrast blue 136 = 17 x 8", [&](MenuFixture& f) { swatch(f, 90, 150, 10, kOpaque | 0x888888); },
         {}},
    });
}

// Opacity runs from 0 to 255: 204 is 80 % and 128 about 50 %. Blend keys are four characters long,
// and the space in "mul " belongs to the key. Hiding the button areas gives just a Note and no
// missing button, since the layer is still read.
TEST(DesignCheck, LayerList)
{
    runCases({
        {"hidden button areas", [](MenuFixture& f) { f.buttonAreas.hidden = true; },
         {{FindingKind::HiddenLayerUsed, Severity::Note, 4, kNoButton}}},
        {"background at 80 %", [](MenuFixture& f) { f.background.opacity = 204; },
         {{FindingKind::LayerOpacity, Severity::Warning, 2, kNoButton}}},
        {"artwork with fill 50 %", [](MenuFixture& f) { f.buttonArt.fillOpacity = 128; },
         {{FindingKind::LayerOpacity, Severity::Warning, 5, kNoButton}}},
        {"background multiplied", [](MenuFixture& f) { f.background.blendKey = "mul "; },
         {{FindingKind::LayerBlendMode, Severity::Warning, 2, kNoButton}}},
        {"layers above the chart, one hidden",
         [](MenuFixture& f) {
             // Two layers lie above the chart, one visible and one hidden, yet a single finding is
             // expected. It carries the number of the lower one, 11, right after the chart's 10.
             f.extraLayers.push_back(testing::solidLayer("Notes", 0xFF00FF00));
             f.extraLayers.push_back(testing::solidLayer("Guides", 0xFF0000FF));
             f.extraLayers.back().hidden = true;
         },
         {{FindingKind::LayersAboveChart, Severity::Note, 11, kNoButton}}},
    });
}

// The text colour (black) against the menu frame under each text area: button 1's area is
// rows 150-191, columns 310-600, over the fixture's light panel.
TEST(DesignCheck, TextThatCannotBeRead)
{
    constexpr std::uint32_t kDark = 0xFF101418;
    const FindingKey low{FindingKind::TextContrastLow, Severity::Warning, 9, 0};
    // The share of hard-to-read pixels decides, not the mean colour: columns 310-455 are 146 of
    // the area's 291, about half, and that is reported, whereas two dark rows are not. The dark
    // rectangles start at row 150 or below, so M's text area in rows 110-140 stays on the light
    // panel and does not join the findings.
    runCases({
        {"the text area on a dark background",
         [](MenuFixture& f) { paint(f.background, {150, 310, 192, 601, kDark}); }, {low}},
        {"half of it dark (its mean colour would read)",
         [](MenuFixture& f) { paint(f.background, {150, 310, 192, 456, kDark}); }, {low}},
        {"a dark line of two rows in 42",
         [](MenuFixture& f) { paint(f.background, {170, 310, 172, 601, kDark}); }, {}},
        {"dark only beside the area",
         [](MenuFixture& f) { paint(f.background, {150, 602, 192, 720, kDark}); }, {}},
    });

    // Button artwork where its mask shows it counts as the frame: a light button under a text
    // area on a dark background reads; where the mask hides it, the dark background shows.
    for (const bool maskShows : {true, false}) {
        MenuFixture f = cleanMenu();
        // Covers the full canvas, the fixture's light panel included, so that button artwork is
        // the one light thing that can lie behind the text.
        paint(f.background, {0, 0, 480, 720, kDark});
        // Replacing the layer also drops M's text area, which would otherwise stand on the dark
        // background and be reported in both rounds. The new area, rows 160-180 and columns
        // 90-290, lies wholly within the white part of button 1's mask.
        f.textAreas = testing::keyColorLayer("Text areas", {{0, 160, 90, 181, 291}});   // inside button 1
        if (!maskShows) {
            paint(f.buttonMasks, {152, 82, 190, 299, 0xFF000000});
        }
        const testing::CheckRun run = runCheck(f);
        ASSERT_TRUE(run.accepted) << run.reason;
        // Looks for the one kind instead of comparing the complete list, because blackening the
        // mask in the second round also leaves button 1 with an empty mask.
        const Finding* finding = findKind(run.findings, FindingKind::TextContrastLow);
        EXPECT_EQ(finding != nullptr, !maskShows) << testing::describe(run.findings);
        if (finding != nullptr) {
            // The search text stops after 1.1, so further decimals in the message do not matter.
            EXPECT_NE(finding->message.find("The text colour 000000 reaches only 1.1"),
                      std::string::npos)
                << finding->message;
            EXPECT_NE(finding->message.find("button 1's text area"), std::string::npos)
                << finding->message;
        }
    }
}

TEST(DesignCheck, FindingsComeInImageOrder)
{
    // The faults are made in the order 2, 6, 3, 4, so the ascending result cannot come from the
    // order of the changes. The images are read straight from run.findings, since keysOf() would
    // sort them and hide a wrong order.
    MenuFixture f = cleanMenu();
    f.background.opacity = 204;                                    // image 2
    paint(f.buttonMasks, {150, 80, 192, 301, kOpaque});            // image 6
    paint(f.subpicture, {0, 0, 5, 5, kTransparent});               // image 3
    paint(f.buttonAreas, {320, 100, 321, 101, key(2)});            // image 4
    const testing::CheckRun run = runCheck(f);
    std::vector<std::uint32_t> images;
    for (const Finding& found : run.findings) {
        images.push_back(found.image);
    }
    EXPECT_EQ(images, (std::vector<std::uint32_t>{2, 3, 4, 6})) << testing::describe(run.findings);
}

// The example design has nothing to find; the example with mistakes shows every kind.
TEST(DesignCheck, ExampleDesigns)
{
    const char* root = std::getenv("KESTREL_SOURCE_DIR");
    // The example files are found through this variable alone, so a run without it fails here
    // instead of being skipped.
    ASSERT_NE(root, nullptr) << "KESTREL_SOURCE_DIR is not set";
    const std::filesystem::path examples = std::filesystem::path(root) / "examples";

    MenuDesign design;
    // The same design, findings and reason go through all three runs. The last run expects no
    // findings right after the page full of mistakes, so it also shows that the call replaces old
    // findings rather than adding to them.
    std::vector<Finding> findings;
    std::string reason;
    ASSERT_TRUE(analyzeAndCheckDesign(FileSpec{examples / "sample-menu.psd"}, design, findings, &reason))
        << reason;
    EXPECT_TRUE(findings.empty()) << testing::describe(findings);

    ASSERT_TRUE(analyzeAndCheckDesign(FileSpec{examples / "menu-with-mistakes.psd"}, design, findings,
                                      &reason))
        << reason;
    std::set<FindingKind> kinds;
    for (const Finding& f : findings) {
        kinds.insert(f.kind);
    }
    // Walks the kinds by number, which relies on them running from 0 to kFindingKindCount - 1
    // without gaps. A new kind fails here until the example with mistakes shows it or it is added
    // to the exceptions. The set holds each kind once, so the counts are 0 or 1 however many
    // findings there are.
    for (int k = 0; k < kFindingKindCount; ++k) {
        // The page with mistakes is 4:3: it has no letterbox view; and it has buttons, since
        // the mistakes are in them.
        const bool shows = FindingKind(k) != FindingKind::LetterboxThinLine && FindingKind(k) != FindingKind::NoButtonArea;
        EXPECT_EQ(kinds.count(FindingKind(k)), shows ? 1u : 0u) << kindId(FindingKind(k));
    }

    ASSERT_TRUE(analyzeAndCheckDesign(FileSpec{examples / "sample-menu-pal-wide.psd"}, design, findings,
                                      &reason))
        << reason;
    EXPECT_TRUE(findings.empty()) << testing::describe(findings);
    EXPECT_EQ(design.frame, designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9));
}

// The check reads the images as analysis draws them (and changes their alpha bytes on the way):
// the record must come out exactly as analysis alone makes it, also where layers do not cover
// the canvas.
TEST(DesignCheck, AnalysisRecordIsTheSameWithTheCheck)
{
    // Three kinds of see-through layer in one design: thumbnail areas that are transparent around
    // their one rectangle, a half-transparent patch in the subpicture (alpha 80 hex, 128 of 255),
    // and a hole in the button areas.
    MenuFixture f = cleanMenu();
    f.thumbnailAreas = testing::areaLayer("Thumbnail areas", kTransparent, {{240, 340, 301, 461, key(1)}});
    paint(f.subpicture, {0, 0, 50, 50, 0x80FF0000});
    paint(f.buttonAreas, {300, 400, 310, 420, kTransparent});
    kestrel::testing::ScratchFolder dir;
    const std::string path = kestrel::testing::qtPath(dir / "menu.psd").toStdString();
    testing::writeMenuFixture(f, path);
    FileSpec spec;
    pathToFileSpec(path, spec);

    MenuDesign alone;
    ASSERT_TRUE(analyzeDesign(spec, alone));
    MenuDesign checked;
    std::vector<Finding> findings;
    ASSERT_TRUE(analyzeAndCheckDesign(spec, checked, findings));
    // Makes sure that the check had something to report on this design; the comparisons below
    // would say little about a check that had not looked at these layers.
    EXPECT_FALSE(findings.empty());
    EXPECT_EQ(checked.subpictureColorCount, alone.subpictureColorCount);
    EXPECT_EQ(checked.subpictureColors, alone.subpictureColors);
    EXPECT_EQ(checked.stateColors, alone.stateColors);
    EXPECT_EQ(checked.stateContrast, alone.stateContrast);
    EXPECT_EQ(checked.buttonRegions.rects, alone.buttonRegions.rects);
    EXPECT_EQ(checked.thumbnailRegions.rects, alone.thumbnailRegions.rects);
    EXPECT_EQ(checked.actionRegions.rects, alone.actionRegions.rects);
    EXPECT_EQ(checked.navLinks, alone.navLinks);
    EXPECT_EQ(checked.autoAction, alone.autoAction);

    // A refused design leaves the record and the findings empty-handed.
    f.height = 600;
    // Overwrites the same file, so spec still points to it and now leads to the design with the
    // refused height.
    testing::writeMenuFixture(f, path);
    std::string reason;
    MenuDesign untouched;
    // 99 is a marker: if it is still there after the refused call, the caller's record was not
    // touched. The findings work the other way: they still hold the previous run's entries and
    // must come back empty.
    untouched.mainFontSize = 99;
    EXPECT_FALSE(analyzeAndCheckDesign(spec, untouched, findings, &reason));
    EXPECT_EQ(untouched.mainFontSize, 99);
    EXPECT_TRUE(findings.empty());
    EXPECT_NE(reason.find("720 × 480"), std::string::npos) << reason;
}

}  // namespace
}  // namespace kestrel
