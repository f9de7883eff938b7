/*
 * Checks the links and automatic actions that deriveNavigation writes into a MenuDesign. The tests
 * build the list of present buttons by hand with listOf, so no picture or scan is involved, and
 * pre-fill the design with marker values to tell a written entry from one left alone.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

#include "analysis/analyze.h"

namespace kestrel {
namespace {

constexpr ButtonId N = kButtonNext;
constexpr ButtonId P = kButtonPrev;
constexpr ButtonId M = kButtonMain;

PresentButtonList listOf(std::initializer_list<ButtonId> ids)
{
    PresentButtonList list;
    for (ButtonId id : ids) {
        list.ids[list.count] = id;
        // The same box for each button: the expected links follow from which ids are listed, not
        // from where they lie.
        list.rects[list.count] = Rect16{0, 0, 10, 10};
        list.labels[list.count] = buttonLabel(id);
        ++list.count;
    }
    return list;
}

struct NavCase {
    const char* what;
    std::initializer_list<ButtonId> present;
    std::map<ButtonId, NavLinks> links;   // up, left, down, right
};

TEST(DeriveNavigation, LinksOfEveryListedButton)
{
    // Up equals left and down equals right in these cases. Numbered buttons chain in list order,
    // with P before the first and N after the last; an end without such a neighbour points to
    // itself. In the first case id 4 goes back to id 2 and on to N.
    const NavCase cases[] = {
        {"1, 3, 5, N, P and M",
         {0, 2, 4, N, P, M},
         {{0, {P, P, 2, 2}}, {2, {0, 0, 4, 4}}, {4, {2, 2, N, N}}, {N, {4, 4, N, N}},
          {P, {P, P, 0, 0}}, {M, {M, M, M, M}}}},
        {"numbered buttons only: the ends point to themselves",
         {1, 3, 9},
         {{1, {1, 1, 3, 3}}, {3, {1, 1, 9, 9}}, {9, {3, 3, 9, 9}}}},
        {"a single numbered button", {6}, {{6, {6, 6, 6, 6}}}},
        {"N without numbered buttons points up to button 1", {N}, {{N, {0, 0, N, N}}}},
        {"P and N without numbered buttons", {N, P}, {{N, {0, 0, N, N}}, {P, {P, P, N, N}}}},
        {"P alone", {P}, {{P, {P, P, P, P}}}},
        {"P and M", {P, M}, {{P, {P, P, P, P}}, {M, {M, M, M, M}}}},
        {"button 1 with N: N goes back to it", {0, N}, {{0, {0, 0, N, N}}, {N, {0, 0, N, N}}}},
        {"the example's buttons 1, 2, N and M",
         {0, 1, N, M},
         {{0, {0, 0, 1, 1}}, {1, {0, 0, N, N}}, {N, {1, 1, N, N}}, {M, {M, M, M, M}}}},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.what);
        MenuDesign design;
        const NavLinks untouched{77, 77, 77, 77};
        design.navLinks.fill(untouched);
        deriveNavigation(listOf(c.present), design);
        // Visits the unlisted ids too, so a link written for an absent button fails against the
        // 77s.
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            const auto it = c.links.find(id);
            const NavLinks expected = it == c.links.end() ? untouched : it->second;
            EXPECT_EQ(design.navLinks[id], expected) << "button " << buttonLabel(id).data();
        }
    }
}

TEST(DeriveNavigation, AutomaticActionsWhateverIsPresent)
{
    for (auto present : {listOf({}), listOf({0, 1}), listOf({N, P, M})}) {
        MenuDesign design;
        design.autoAction.fill(5);
        deriveNavigation(present, design);
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            // N and P get their own ids even for the empty list; the other entries must change
            // from 5 to kNoButton.
            const ButtonId expected = id == N ? N : (id == P ? P : kNoButton);
            EXPECT_EQ(design.autoAction[id], expected);
        }
    }
}

}  // namespace
}  // namespace kestrel
