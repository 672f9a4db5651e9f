#include "shared/CirclLockLayout.h"

#include <gtest/gtest.h>

namespace {

struct WorkedLayout {
    const char* name;
    CGSize view;
    double screenHeight;
    double columns[3];
    double rows[3];
    double noticeY;
    CGPoint cancel;
};

// The worked table of the pattern grid, plus a view smaller than its screen (the layout reads
// the view's width and height, and only the screen's height).
const WorkedLayout layouts[] = {
    { "small phone 320x568", { 320, 568 }, 568, { 32, 126, 220 }, { 120, 254, 388 }, 40, { 130, 468 } },
    { "fractional gap cut toward zero 375x667", { 375, 667 }, 667, { 32, 153, 275 }, { 120, 281, 443 }, 40, { 157.5, 567 } },
    { "tall screen moves grid and notice 375x812", { 375, 812 }, 812, { 32, 153, 275 }, { 154, 315, 477 }, 74, { 157.5, 712 } },
    { "wide tall screen 414x896", { 414, 896 }, 896, { 32, 173, 314 }, { 154, 335, 516 }, 74, { 177, 796 } },
    { "view smaller than a tall screen", { 300, 500 }, 812, { 32, 116, 200 }, { 154, 278, 402 }, 74, { 120, 400 } },
};

TEST(CirclLockLayout, MatchesTheWorkedTable)
{
    for (const auto& row : layouts) {
        SCOPED_TRACE(row.name);
        auto layout = circlLockLayout(row.view, row.screenHeight);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE("dot " + std::to_string(i + 1));
            EXPECT_EQ(layout.dots[i], CGRectMake(row.columns[i % 3], row.rows[i / 3], 68, 68));
        }
        EXPECT_EQ(layout.noticeLable, CGRectMake(row.view.width / 2 - 150, row.noticeY, 300, 40));
        EXPECT_EQ(layout.cancleBtn, CGRectMake(row.cancel.x, row.cancel.y, 60, 30));
    }
}

TEST(CirclLockLayout, PatternTextNamesOnlyDotsOneToNine)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<int> dots;
    } cases[] = {
        { "drawing order kept", "14789", { 1, 4, 7, 8, 9 } },
        { "zero names no dot", "102", { 1, 2 } },
        { "letters and signs skipped", "a5-9 ", { 5, 9 } },
        { "bytes past ASCII skipped", "\xE5\xAF\x86"
                                      "3",
            { 3 } },
        { "empty text", "", {} },
    };
    for (const auto& row : cases)
        EXPECT_EQ(circlDotsOfPatternText(row.text), row.dots) << row.name;
}

}
