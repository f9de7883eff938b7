#pragma once
// Comparing two menu design records in tests: equal by the record's own operator==, and on a
// difference a message that names the fields that differ and the first differing entry.

#include <gtest/gtest.h>

#include "analysis/menu_design.h"

namespace kestrel::testing {

// EXPECT_TRUE(sameRecord(actual, expected)).
::testing::AssertionResult sameRecord(const MenuDesign& actual, const MenuDesign& expected);

}  // namespace kestrel::testing
