/*
 * Runs the layout checks on small hand-made designs and compares the findings they produce, in
 * order, with an expected list. A test turns lists of areas into a MenuDesign, hands it to one
 * check with an empty vector and compares the result by kind, severity, image and button;
 * rectangles and messages are looked at separately where they matter. The letterbox check takes
 * two steps: thin lines are first gathered from pixels, then matched with the button areas of the
 * design. Areas and reported rectangles have inclusive bounds, while the painted test image uses
 * exclusive bottom and right bounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "check/checks.h"
#include "imaging/offscreen.h"

namespace kestrel {
namespace {

// Inclusive bounds, as analysis stores them.
struct Area {
    // Ids count from 0, messages from 1: id 0 is reported as "button 1" and id 3 as "button 4".
    ButtonId id;
    int top, left, bottom, right;
};

Rect16 inclusive(const Area& a)
{
    // The bounds are copied without adjustment, as they are inclusive on both sides. The casts are
    // needed because narrowing an int inside braces does not compile.
    return Rect16{std::int16_t(a.top), std::int16_t(a.left), std::int16_t(a.bottom), std::int16_t(a.right)};
}

MenuDesign designWith(const std::vector<Area>& buttons, const std::vector<Area>& thumbnails = {},
                      const std::vector<Area>& texts = {})
{
    MenuDesign d;
    // -1 on all four sides marks an area as absent, so a button the caller does not list counts as
    // missing. The three maps are reset alike, and labels are filled in even for absent areas.
    for (ButtonRegionMap* map : {&d.buttonRegions, &d.thumbnailRegions, &d.actionRegions}) {
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            map->rects[id] = Rect16{-1, -1, -1, -1};
            map->labels[id] = buttonLabel(id);
        }
    }
    // The id is used as an index without a range check, so it must be below kButtonCount; if an id
    // is listed twice, the later area wins. The frame is left at its default, which the NTSC edge
    // cases below rely on.
    for (const Area& a : buttons) d.buttonRegions.rects[a.id] = inclusive(a);
    for (const Area& a : thumbnails) d.thumbnailRegions.rects[a.id] = inclusive(a);
    for (const Area& a : texts) d.actionRegions.rects[a.id] = inclusive(a);
    return d;
}

struct Expected {
    FindingKind kind;
    Severity severity;
    // The image the finding is about: in these tests 3 is the subpicture, 4 the button areas, 7
    // the thumbnail areas and 9 the text areas.
    std::uint32_t image;
    ButtonId button;
};

void expectFindings(const std::vector<Finding>& found, const std::vector<Expected>& expected,
                    const char* what)
{
    // The sizes must agree before the loop uses one index for both lists. On a mismatch this
    // returns to the caller, which carries on with its next case; the first message is read only
    // if there is one.
    ASSERT_EQ(found.size(), expected.size()) << what << (found.empty() ? "" : ": " + found[0].message);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].kind, expected[i].kind) << what << ": " << found[i].message;
        EXPECT_EQ(found[i].severity, expected[i].severity) << what << ": " << found[i].message;
        EXPECT_EQ(found[i].image, expected[i].image) << what;
        EXPECT_EQ(found[i].button, expected[i].button) << what;
        EXPECT_TRUE(found[i].hasRect) << what;
    }
}

TEST(CheckOverlaps, OverlapsGapsAndCorners)
{
    struct Case {
        const char* what;
        std::vector<Area> buttons;
        std::vector<Expected> expected;
    };
    // What counts is the number of free pixels between the inclusive bounds. Rows 149 and 152
    // leave 152 - 149 - 1 = 2 free, which is enough; 149 and 151 leave one, which is a warning.
    // Two free pixels along one axis suffice: on the diagonal the rows adjoin, but columns 299 and
    // 302 are two apart. One shared row is already an overlap and an error, and a pair is reported
    // once, under its first button.
    const Case cases[] = {
        {"apart by 2 pixels", {{0, 100, 100, 149, 299}, {1, 152, 100, 201, 299}}, {}},
        {"apart by 1 pixel",
         {{0, 100, 100, 149, 299}, {1, 151, 100, 201, 299}},
         {{FindingKind::AreasTouch, Severity::Warning, 4, 0}}},
        {"side by side",
         {{0, 100, 100, 149, 299}, {1, 100, 300, 149, 399}},
         {{FindingKind::AreasTouch, Severity::Warning, 4, 0}}},
        {"corner to corner",
         {{0, 100, 100, 149, 299}, {1, 150, 300, 199, 399}},
         {{FindingKind::AreasTouch, Severity::Warning, 4, 0}}},
        {"far apart on a diagonal", {{0, 100, 100, 149, 299}, {1, 150, 302, 199, 399}}, {}},
        {"sharing one row",
         {{0, 100, 100, 150, 299}, {1, 150, 100, 199, 299}},
         {{FindingKind::AreasOverlap, Severity::Error, 4, 0}}},
        {"M over a numbered button",
         {{2, 100, 100, 149, 299}, {kButtonMain, 120, 200, 169, 399}},
         {{FindingKind::AreasOverlap, Severity::Error, 4, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<Finding> found;
        checkOverlaps(designWith(c.buttons), found);
        expectFindings(found, c.expected, c.what);
    }

    std::vector<Finding> found;
    // The common part takes the larger top and left and the smaller bottom and right: max(100,
    // 140) = 140, max(100, 250) = 250, min(150, 199) = 150, min(299, 350) = 299.
    checkOverlaps(designWith({{0, 100, 100, 150, 299}, {1, 140, 250, 199, 350}}), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rect, (Rect16{140, 250, 150, 299})) << "the common part, inclusive";
    EXPECT_NE(found[0].message.find("button 1 and button 2"), std::string::npos) << found[0].message;
}

TEST(CheckSafeAreas, EdgesOfTitleAndActionSafe)
{
    struct Case {
        const char* what;
        Area button;
        std::vector<Expected> expected;
    };
    // In 720 x 480 the action-safe margin of 5 % is 24 rows and 36 columns, giving rows 24 to 455
    // and columns 36 to 683; title safe doubles the margins to rows 48 to 431 and columns 72 to
    // 647. The edges themselves are still inside. An area beyond action safe gets the error alone,
    // without a title-safe warning on top.
    const Case cases[] = {
        {"on the title-safe edges", {0, 48, 72, 431, 647}, {}},
        {"one column left of title safe", {0, 48, 71, 431, 647}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"one column right of title safe", {0, 48, 72, 431, 648}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"one row below title safe", {0, 48, 72, 432, 647}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"on the action-safe edges", {0, 24, 36, 455, 683}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"one row above action safe", {0, 23, 100, 101, 200}, {{FindingKind::OutsideActionSafe, Severity::Error, 4, 0}}},
        {"one column right of action safe", {kButtonNext, 100, 600, 149, 684}, {{FindingKind::OutsideActionSafe, Severity::Error, 4, kButtonNext}}},
        {"to the frame's corner", {kButtonPrev, 400, 0, 479, 100}, {{FindingKind::OutsideActionSafe, Severity::Error, 4, kButtonPrev}}},
    };
    for (const Case& c : cases) {
        std::vector<Finding> found;
        checkSafeAreas(designWith({c.button}), found);
        expectFindings(found, c.expected, c.what);
    }

    // Text areas count too, the main text area without a button of its own; a text area whose
    // button is missing is not used.
    std::vector<Finding> found;
    // The button area itself is well inside, so both findings come from text: row 459 passes the
    // limit of 455, and row 10 lies above 24. The area of id 5 is in the corner but yields
    // nothing.
    checkSafeAreas(designWith({{0, 100, 100, 149, 299}}, {},
                              {{0, 440, 100, 459, 299}, {kButtonMain, 10, 100, 30, 600}, {5, 0, 0, 10, 10}}),
                   found);
    expectFindings(found,
                   {{FindingKind::OutsideActionSafe, Severity::Error, 9, 0},
                    {FindingKind::OutsideActionSafe, Severity::Error, 9, kButtonMain}},
                   "text areas");
}

TEST(CheckSafeAreas, PalFrameEdges)
{
    // 720 x 576: action safe rows 29 .. 546, title safe rows 58 .. 517 (margins of 5 % and 10 %
    // rounded to the nearest row); the columns are NTSC's.
    struct Case {
        const char* what;
        Area button;
        std::vector<Expected> expected;
    };
    // The limits must follow the design's frame: row 24 is allowed in NTSC but lies above PAL's
    // 29, and rows 480 to 511 are below the last NTSC row, 479, yet within PAL's title-safe 517.
    const Case cases[] = {
        {"on the title-safe edges", {0, 58, 72, 517, 647}, {}},
        {"one row above title safe", {0, 57, 72, 517, 647}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"one row below title safe", {0, 58, 72, 518, 647}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"on the action-safe edges", {0, 29, 36, 546, 683}, {{FindingKind::OutsideTitleSafe, Severity::Warning, 4, 0}}},
        {"NTSC's action-safe top", {0, 24, 100, 101, 200}, {{FindingKind::OutsideActionSafe, Severity::Error, 4, 0}}},
        {"one row below action safe", {kButtonNext, 500, 100, 547, 200}, {{FindingKind::OutsideActionSafe, Severity::Error, 4, kButtonNext}}},
        {"below NTSC's frame, inside PAL's title safe", {kButtonPrev, 480, 100, 511, 200}, {}},
    };
    for (const Case& c : cases) {
        MenuDesign design = designWith({c.button});
        design.frame = designFrameOf(VideoStandard::Pal);
        std::vector<Finding> found;
        checkSafeAreas(design, found);
        expectFindings(found, c.expected, c.what);
    }
}

TEST(CheckLetterboxLines, SingleRowsOfWideSubpictures)
{
    // A subpicture on slot colour 0x000000: a 2-row outline around button 1, one 1-row line
    // inside it, one 1-row line outside every area, and a 1-row edge between two colours.
    const DesignFrame wide = designFrameOf(VideoStandard::Ntsc, DisplayAspect::Wide16x9);
    Offscreen buffer(Rect16{0, 0, 480, 720}, 32);
    buffer.fill(0xFF000000);
    PixelMap& pm = *buffer.pixelMap();
    // Takes rows before columns with exclusive bottom and right, while writePixelArgb takes x
    // before y. Painting 120 to 121 therefore fills row 120 alone, and a right bound of 290 ends
    // the run at column 289.
    const auto paint = [&pm](int top, int left, int bottom, int right, std::uint32_t rgb) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                writePixelArgb(pm, x, y, 0xFF000000 | rgb);
    };
    paint(100, 100, 102, 300, 0xFFFFFF);   // two rows: kept
    paint(120, 110, 121, 290, 0xFFFFFF);   // one row, in button 1's area
    paint(300, 400, 301, 500, 0xFF0000);   // one row, outside every area
    paint(400, 100, 410, 200, 0x00FF00);   // a block: kept...
    // The green above is not background, yet this row is expected as a run: a line is thin by its
    // own colour, not by standing alone.
    paint(410, 100, 411, 200, 0x0000FF);   // ...with a one-row edge below it, in button 2's area

    ThinLineStats stats;
    gatherThinLines(&pm, wide, stats);
    ASSERT_EQ(stats.runs.size(), 3u);
    EXPECT_EQ(stats.runs[0], (Rect16{120, 110, 120, 289}));
    EXPECT_EQ(stats.runs[1], (Rect16{300, 400, 300, 499}));
    EXPECT_EQ(stats.runs[2], (Rect16{410, 100, 410, 199}));

    MenuDesign design = designWith({{0, 90, 90, 200, 310}, {1, 390, 90, 419, 209}});
    design.frame = wide;
    std::vector<Finding> found;
    checkLetterboxLines(stats, design, found);
    // Findings of buttons come first and those outside the areas last, so the line at row 300 is
    // third here although it was gathered before the one at row 410.
    expectFindings(found,
                   {{FindingKind::LetterboxThinLine, Severity::Warning, 3, 0},
                    {FindingKind::LetterboxThinLine, Severity::Warning, 3, 1},
                    {FindingKind::LetterboxThinLine, Severity::Warning, 3, kNoButton}},
                   "16:9");
    EXPECT_EQ(found[0].rect, (Rect16{120, 110, 120, 289}));
    EXPECT_EQ(found[0].message,
              "The highlight of button 1 has lines one row high on 1 row (x 110-289, y 120-120): "
              "the letterbox view of a 16:9 menu on a 4:3 television keeps three rows in four, so "
              "such a line disappears or flickers there. Draw lines and highlight edges at least "
              "two rows high.");
    EXPECT_EQ(found[2].rect, (Rect16{300, 400, 300, 499}));

    // A 4:3 design has no letterbox view.
    design.frame = designFrameOf(VideoStandard::Ntsc);
    // The vector is reused, so the three earlier findings have to go before emptiness can be
    // tested. The gathered lines stay the same; the frame alone decides the outcome.
    found.clear();
    checkLetterboxLines(stats, design, found);
    EXPECT_TRUE(found.empty());
}

TEST(CheckInterlaceRows, WholeLinePairs)
{
    struct Case {
        const char* what;
        Area button;
        bool flagged;
    };
    // An area covers whole line pairs when its top row is even and its bottom row odd. An even
    // height is not enough: rows 101 to 150 are 50 rows, yet both edges split a pair. Two wrong
    // edges still make a single finding.
    const Case cases[] = {
        {"even top, odd bottom", {0, 100, 100, 149, 299}, false},
        {"odd top", {0, 101, 100, 149, 299}, true},
        {"even bottom", {0, 100, 100, 150, 299}, true},
        {"both", {0, 101, 100, 150, 299}, true},
    };
    for (const Case& c : cases) {
        std::vector<Finding> found;
        checkInterlaceRows(designWith({c.button}), found);
        if (c.flagged) {
            expectFindings(found, {{FindingKind::InterlaceRows, Severity::Warning, 4, 0}}, c.what);
        } else {
            expectFindings(found, {}, c.what);
        }
    }
}

TEST(CheckAreasWithoutButton, ThumbnailAndTextAreasOfMissingButtons)
{
    std::vector<Finding> found;
    checkAreasWithoutButton(designWith({{0, 100, 100, 149, 299}},
                                       {{0, 100, 320, 149, 400}, {3, 200, 320, 249, 400},
                                        {kButtonMain, 300, 320, 349, 400}},
                                       {{0, 160, 100, 179, 299}, {4, 200, 100, 219, 299},
                                        {kButtonMain, 400, 100, 419, 299}}),
                            found);
    // The order goes by button, not by image, hence 7, 9, 7. The main thumbnail area is reported
    // when its button is missing, but the main text area is not, since it may stand without one.
    expectFindings(found,
                   {{FindingKind::AreaWithoutButton, Severity::Warning, 7, 3},
                    {FindingKind::AreaWithoutButton, Severity::Warning, 9, 4},
                    {FindingKind::AreaWithoutButton, Severity::Warning, 7, kButtonMain}},
                   "areas without button");
    EXPECT_NE(found[0].message.find("no button 4"), std::string::npos) << found[0].message;
}

}  // namespace
}  // namespace kestrel
