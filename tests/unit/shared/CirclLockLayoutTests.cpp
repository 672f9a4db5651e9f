/*
 * Checks circlLockLayout against a worked table of frames for the nine 68-point dots, the 300x40
 * notice label and the 60x30 cancel button. It also checks circlDotsOfPatternText against sample
 * strings. Dot i takes column i % 3 and row i / 3 from a row's three x and three y values, so dots
 * run left to right, then top to bottom.
 */
#include "shared/CirclLockLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Columns start at 32 and step by (width - 132) / 2, each cut toward zero: at 375 the step is
// 121.5, giving 32, 153 and 275. The notice is centred at width/2 - 150. The cancel button sits at
// width/2 - 30, 100 above the view's bottom. A screen height of 812 or 896 moves the first row
// from 120 to 154 and the notice from 40 to 74.
struct WorkedLayout {
    const char* name;
    CGSize view;
    double screenHeight;
    double columns[3];
    double rows[3];
    double noticeY;
    CGPoint cancel;
};

void PrintTo(const WorkedLayout& row, std::ostream* out) { *out << row.name; }

// The worked table of the pattern grid, plus a view smaller than its screen (the layout reads
// the view's width and height, and only the screen's height).
const WorkedLayout layouts[] = {
    { "SmallPhone320x568", { 320, 568 }, 568, { 32, 126, 220 }, { 120, 254, 388 }, 40, { 130, 468 } },
    { "FractionalGapCutTowardZero375x667", { 375, 667 }, 667, { 32, 153, 275 }, { 120, 281, 443 }, 40, { 157.5, 567 } },
    { "TallScreenMovesGridAndNotice375x812", { 375, 812 }, 812, { 32, 153, 275 }, { 154, 315, 477 }, 74, { 157.5, 712 } },
    { "WideTallScreen414x896", { 414, 896 }, 896, { 32, 173, 314 }, { 154, 335, 516 }, 74, { 177, 796 } },
    { "ViewSmallerThanATallScreen", { 300, 500 }, 812, { 32, 116, 200 }, { 154, 278, 402 }, 74, { 120, 400 } },
};

class CirclLockLayoutTable : public testing::TestWithParam<WorkedLayout> { };

TEST_P(CirclLockLayoutTable, MatchesTheWorkedTable)
{
    const auto& row = GetParam();
    auto layout = circlLockLayout(row.view, row.screenHeight);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("dot " + std::to_string(i + 1));
        EXPECT_EQ(layout.dots[i], CGRectMake(row.columns[i % 3], row.rows[i / 3], 68, 68));
    }
    EXPECT_EQ(layout.noticeLable, CGRectMake(row.view.width / 2 - 150, row.noticeY, 300, 40));
    EXPECT_EQ(layout.cancleBtn, CGRectMake(row.cancel.x, row.cancel.y, 60, 30));
}

INSTANTIATE_TEST_SUITE_P(Screens, CirclLockLayoutTable, testing::ValuesIn(layouts), [](const auto& row) { return std::string(row.param.name); });

struct PatternText {
    const char* name;
    const char* text;
    std::vector<int> dots;
};

void PrintTo(const PatternText& row, std::ostream* out) { *out << row.name; }

class PatternTextTable : public testing::TestWithParam<PatternText> { };

TEST_P(PatternTextTable, NamesOnlyDotsOneToNine) { EXPECT_EQ(circlDotsOfPatternText(GetParam().text), GetParam().dots); }

// Only the characters 1 to 9 name dots, kept in text order. Zero, letters, signs, spaces and bytes
// past ASCII are skipped, and empty text gives no dots.
INSTANTIATE_TEST_SUITE_P(Texts, PatternTextTable,
    testing::Values(
        PatternText { "DrawingOrderKept", "14789", { 1, 4, 7, 8, 9 } },
        PatternText { "ZeroNamesNoDot", "102", { 1, 2 } },
        PatternText { "LettersAndSignsSkipped", "a5-9 ", { 5, 9 } },
        PatternText { "BytesPastAsciiSkipped", "\xE5\xAF\x86"
                                               "3",
            { 3 } },
        PatternText { "EmptyText", "", {} }),
    [](const auto& row) { return std::string(row.param.name); });

}
