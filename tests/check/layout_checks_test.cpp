#include <gtest/gtest.h>

#include <vector>

#include "check/checks.h"

namespace kestrel {
namespace {

// Inclusive bounds, as analysis stores them.
struct Area {
    ButtonId id;
    int top, left, bottom, right;
};

Rect16 inclusive(const Area& a)
{
    return Rect16{std::int16_t(a.top), std::int16_t(a.left), std::int16_t(a.bottom), std::int16_t(a.right)};
}

MenuDesign designWith(const std::vector<Area>& buttons, const std::vector<Area>& thumbnails = {},
                      const std::vector<Area>& texts = {})
{
    MenuDesign d;
    for (ButtonRegionMap* map : {&d.buttonRegions, &d.thumbnailRegions, &d.actionRegions}) {
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            map->rects[id] = Rect16{-1, -1, -1, -1};
            map->labels[id] = buttonLabel(id);
        }
    }
    for (const Area& a : buttons) d.buttonRegions.rects[a.id] = inclusive(a);
    for (const Area& a : thumbnails) d.thumbnailRegions.rects[a.id] = inclusive(a);
    for (const Area& a : texts) d.actionRegions.rects[a.id] = inclusive(a);
    return d;
}

struct Expected {
    FindingKind kind;
    Severity severity;
    std::uint32_t image;
    ButtonId button;
};

void expectFindings(const std::vector<Finding>& found, const std::vector<Expected>& expected,
                    const char* what)
{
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
    checkSafeAreas(designWith({{0, 100, 100, 149, 299}}, {},
                              {{0, 440, 100, 459, 299}, {kButtonMain, 10, 100, 30, 600}, {5, 0, 0, 10, 10}}),
                   found);
    expectFindings(found,
                   {{FindingKind::OutsideActionSafe, Severity::Error, 9, 0},
                    {FindingKind::OutsideActionSafe, Severity::Error, 9, kButtonMain}},
                   "text areas");
}

TEST(CheckInterlaceRows, WholeLinePairs)
{
    struct Case {
        const char* what;
        Area button;
        bool flagged;
    };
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
    expectFindings(found,
                   {{FindingKind::AreaWithoutButton, Severity::Warning, 7, 3},
                    {FindingKind::AreaWithoutButton, Severity::Warning, 9, 4},
                    {FindingKind::AreaWithoutButton, Severity::Warning, 7, kButtonMain}},
                   "areas without button");
    EXPECT_NE(found[0].message.find("no button 4"), std::string::npos) << found[0].message;
}

}  // namespace
}  // namespace kestrel
