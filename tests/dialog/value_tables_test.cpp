// The lists' values: what an item stores and which item a value shows.

#include <gtest/gtest.h>

#include "ui/dialog/value_tables.h"

namespace kestrel {
namespace {

TEST(ValueTables, TextSizes)
{
    // The item's index is the position in this array, and both directions are checked against it.
    const std::uint8_t sizes[] = {14, 16, 18, 20, 24};
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(textSizeForItem(item), sizes[item]);
        EXPECT_EQ(itemForTextSize(sizes[item]), item);
    }
    // Just below, just above and far beyond the list: no size is given, so the caller has nothing
    // to store.
    for (int item : {-1, 5, 99}) {
        EXPECT_FALSE(textSizeForItem(item).has_value()) << item;
    }
    // Sizes between two items, such as 15 or 22, are not rounded to a neighbour; they show no
    // selection.
    for (int size : {0, 12, 15, 22, 255}) {
        EXPECT_EQ(itemForTextSize(std::uint8_t(size)), -1) << size;
    }
}

TEST(ValueTables, AlignmentsStayInTheirDomain)
{
    EXPECT_EQ(alignmentForItem(0), 1);
    EXPECT_EQ(alignmentForItem(1), 2);
    EXPECT_EQ(alignmentForItem(2), 4);
    // Without a selection nothing is stored (the field keeps its value).
    EXPECT_FALSE(alignmentForItem(-1).has_value());
    EXPECT_FALSE(alignmentForItem(3).has_value());

    // Items store only 1, 2 and 4, but any larger value still shows the last item: 3 and 200 both
    // show item 2. Only 0 shows none.
    const struct { int value, item; } shown[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {200, 2}};
    for (const auto& c : shown) {
        EXPECT_EQ(itemForAlignment(std::uint8_t(c.value)), c.item) << c.value;
    }
}

TEST(ValueTables, ContrastsStayInTheirDomain)
{
    // Item and value are the same number over the whole range 0 to 15.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(contrastForItem(k), k);
        EXPECT_EQ(itemForContrast(std::uint8_t(k)), k);
    }
    EXPECT_FALSE(contrastForItem(-1).has_value());
    EXPECT_FALSE(contrastForItem(16).has_value());
    EXPECT_EQ(itemForContrast(16), -1);
}

}  // namespace
}  // namespace kestrel
