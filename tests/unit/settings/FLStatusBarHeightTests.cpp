/*
 * Checks statusBarHeightFor over a table. A shown bar gives its own height whatever the insets. A
 * hidden bar gives the largest of the four safe-area insets, or zero when all are zero. Insets are
 * written top, left, bottom, right, so { 0, 48, 21, 48 } yields the side value 48.
 */
#include "settings/FLStatusBarHeight.h"

#include <gtest/gtest.h>

namespace {

struct HeightCase {
    const char* name;
    bool hidden;
    double barHeight;
    UIEdgeInsets insets;
    double expected;
};
void PrintTo(const HeightCase& row, std::ostream* out) { *out << row.name; }

class StatusBarHeight : public ::testing::TestWithParam<HeightCase> { };

TEST_P(StatusBarHeight, FollowsTheBarOrTheLargestInset)
{
    auto& c = GetParam();
    EXPECT_EQ(statusBarHeightFor(c.hidden, c.barHeight, c.insets), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FLStatusBarHeight, StatusBarHeight,
    ::testing::Values(HeightCase { "ShownBarGivesItsHeight", false, 20, { 44, 0, 34, 0 }, 20 },
        HeightCase { "ShownTallBar", false, 44, {}, 44 },
        HeightCase { "HiddenBarWithoutInsetsIsZero", true, 0, {}, 0 },
        HeightCase { "HiddenBarTakesTheTopInset", true, 0, { 44, 0, 34, 0 }, 44 },
        HeightCase { "HiddenBarTakesASideInsetWhenLargest", true, 0, { 0, 48, 21, 48 }, 48 },
        HeightCase { "HiddenBarTakesTheBottomInsetWhenLargest", true, 0, { 10, 0, 34, 0 }, 34 }),
    [](const auto& param) { return std::string(param.param.name); });

}
