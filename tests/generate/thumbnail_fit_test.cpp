/*
 * Checks how a rectangle is grown around its middle to 3 by 2, first with worked cases, then over
 * a grid of sizes where only the choice of direction matters.
 */
#include <gtest/gtest.h>

#include "generate/thumbnails.h"

namespace kestrel {
namespace {

struct FitCase {
    const char* what;
    Rect16 region;   // top, left, bottom, right
    Rect16 fitted;
};

TEST(FitThumbnailRect, GrowsToThreeByTwoTruncatingTowardZero)
{
    // The far edge is counted from the near one after truncation: 101 high needs 151.5 wide, so
    // left is 10 - 25.75 = -15.75, cut to -15, and right is -15 + 151.5 = 136.5, cut to 136.
    const FitCase cases[] = {
        {"exactly 3:2 stays", {50, 100, 150, 250}, {50, 100, 150, 250}},
        {"wide 120 x 60 grows in height", {240, 340, 300, 460}, {230, 340, 310, 460}},
        {"square 100 x 100 grows in width", {20, 10, 120, 110}, {20, -15, 120, 135}},
        {"100 x 101: left -15.75 -> -15, right 136.5 -> 136", {20, 10, 121, 110}, {20, -15, 121, 136}},
        {"91 x 60: growth below a pixel moves the rectangle up", {100, 0, 160, 91}, {99, 0, 159, 91}},
        {"wide at the top of the frame gets a negative top", {0, 0, 20, 300}, {-90, 0, 110, 300}},
        {"tall at the right edge reaches beyond 720", {0, 700, 480, 720}, {0, 350, 480, 1070}},
        {"3 x 1: top 9.5 -> 9", {10, 10, 11, 13}, {9, 10, 11, 13}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitThumbnailRect(c.region), c.fitted);
    }
}

TEST(FitThumbnailRect, MatchesTheIntegerShapeTestOverTheFrame)
{
    // Wider than 3:2 exactly when 2W > 3H: then left and right stay, otherwise top and bottom.
    for (int w = 1; w <= 720; w += 7) {
        for (int h = 1; h <= 480; h += 5) {
            const Rect16 region{0, 0, std::int16_t(h), std::int16_t(w)};
            const Rect16 fitted = fitThumbnailRect(region);
            // An exact 3 by 2, such as 99 by 66 with 198 on both sides, takes the other branch.
            // ASSERT stops at the first bad size.
            if (2 * w > 3 * h) {
                ASSERT_EQ(fitted.left, 0);
                ASSERT_EQ(fitted.right, w);
            } else {
                ASSERT_EQ(fitted.top, 0);
                ASSERT_EQ(fitted.bottom, h);
            }
        }
    }
}

}  // namespace
}  // namespace kestrel
