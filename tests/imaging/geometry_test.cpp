/*
 * Fixes the inset signs and the half-open edges of the rectangle helpers.
 */
#include <gtest/gtest.h>

#include "imaging/geometry.h"

namespace kestrel {
namespace {

TEST(Geometry, ShrinkWithNegativeInsetGrows)
{
    Rect16 r;
    makeRect(r, 10, 20, 30, 40);
    // Left 10 and right 30 move out by 2 to 8 and 32; top 20 and bottom 40 move in by 3 to 23 and
    // 37.
    shrinkRect(r, -2, 3);
    EXPECT_EQ(r, (Rect16{23, 8, 37, 32}));
}

TEST(Geometry, EmptyWhenBottomOrRightDoesNotPassTopOrLeft)
{
    EXPECT_TRUE(rectIsEmpty(Rect16{-1, -1, -1, -1}));
    EXPECT_TRUE(rectIsEmpty(Rect16{5, 5, 5, 9}));
    EXPECT_FALSE(rectIsEmpty(Rect16{5, 5, 6, 6}));
}

TEST(Geometry, PointInsideExcludesBottomAndRight)
{
    const Rect16 r{100, 200, 130, 260};
    EXPECT_TRUE(pointInsideRect(Point16{100, 200}, r));
    EXPECT_FALSE(pointInsideRect(Point16{130, 200}, r));
    EXPECT_FALSE(pointInsideRect(Point16{100, 260}, r));
}

}  // namespace
}  // namespace kestrel
