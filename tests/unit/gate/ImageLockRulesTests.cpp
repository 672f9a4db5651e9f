/*
 * Checks the pure rules of the picture lock: where the panel, notice, cancel button, reset button
 * and six tiles go for a given screen and view size, how the shuffle reorders the picture paths
 * and their numbers together from scripted random draws, and when a set of tapped positions is
 * judged right. The shuffle fixture resets Random after each test, so scripted draws never reach a
 * later test.
 */
#include "gate/ImageLockRules.h"

#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageLockLayout, PanelCentresOnTheScreenAndControlsFollowTheView)
{
    // Worked numbers from the first row: the panel is centred on the screen, so (375 - 300) / 2 =
    // 37.5 and (667 - 250) / 2 = 183.5. The notice and cancel button follow the view instead, with
    // the cancel button at x = (view width - 60) / 2 and y = view height - 100, so the third row
    // gives (300 - 60) / 2 = 120 and 400 - 100 = 300. The two tall rows expect the panel 25 points
    // above the screen's centre: on 812 that is 281 - 25 = 256.
    const struct {
        const char* name;
        CGSize screen;
        CGSize view;
        CGRect contentView;
        CGRect noticeLable;
        CGRect cancleBtn;
    } cases[] = {
        { "full screen 375x667", { 375, 667 }, { 375, 667 }, CGRectMake(37.5, 183.5, 300, 250), CGRectMake(37.5, 40, 300, 40), CGRectMake(157.5, 567, 60, 30) },
        { "tall screen lowers the notice", { 375, 812 }, { 375, 812 }, CGRectMake(37.5, 256, 300, 250), CGRectMake(37.5, 74, 300, 40), CGRectMake(157.5, 712, 60, 30) },
        { "short view on a tall screen", { 414, 896 }, { 300, 400 }, CGRectMake(57, 298, 300, 250), CGRectMake(0, 74, 300, 40), CGRectMake(120, 300, 60, 30) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto layout = imageLockLayout(row.screen, row.view);
        EXPECT_EQ(layout.contentView, row.contentView);
        EXPECT_EQ(layout.noticeLable, row.noticeLable);
        EXPECT_EQ(layout.cancleBtn, row.cancleBtn);
        // The reset button's frame is relative to the panel, so it is the same for every screen.
        EXPECT_EQ(layout.resetButton, CGRectMake(120, 215, 60, 30));
    }
}

TEST(ImageLockLayout, TilesFillThreeColumnsAndTwoRows)
{
    auto layout = imageLockLayout({ 375, 667 }, { 375, 667 });
    // Tile frames are relative to the 300-wide panel, so three 100-point columns fill a row and
    // position p lands at column p % 3, row p / 3.
    const CGPoint origins[] = { { 0, 0 }, { 100, 0 }, { 200, 0 }, { 0, 100 }, { 100, 100 }, { 200, 100 } };
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(layout.tiles[p], CGRectMake(origins[p].x, origins[p].y, 100, 100)) << "position " << p;
}

struct ImageLockShuffleTest : ::testing::Test {
    void TearDown() override { Random::reset(); }
    std::vector<std::string> paths { "lock1", "lock2", "lock3", "lock4", "lock5", "lock6" };
    std::vector<std::string> numbers { "1", "2", "3", "4", "5", "6" };
};

TEST_F(ImageLockShuffleTest, DrawsWithBoundsSixDownToTwoAndSwapsBothListsAlike)
{
    // The draws are used from the last position down: draw k is reduced modulo 6 - k, and that
    // position swaps with the one drawn. In the all-zeros row, position 5 swaps with 0, then 4
    // with 0, and so on down to 1, which rotates 1..6 into 2..6 followed by 1.
    const struct {
        const char* name;
        std::vector<std::uint32_t> draws;
        std::vector<std::string> order;
    } cases[] = {
        { "each draw picks its own end: nothing moves", { 5, 4, 3, 2, 1 }, { "1", "2", "3", "4", "5", "6" } },
        { "all zeros rotate", { 0, 0, 0, 0, 0 }, { "2", "3", "4", "5", "6", "1" } },
        { "first draw swaps the ends", { 0, 4, 3, 2, 1 }, { "6", "2", "3", "4", "5", "1" } },
        // A value at or past its bound is reduced modulo the bound, which shows the bounds.
        { "draw of 6 under bound 6 is 0, of 5 under 5 is 0", { 6, 5, 3, 2, 1 }, { "5", "2", "3", "4", "6", "1" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto shuffledPaths = paths;
        auto shuffledNumbers = numbers;
        Random::scriptDraws(row.draws);
        imageLockShuffle(shuffledPaths, shuffledNumbers);
        EXPECT_EQ(shuffledNumbers, row.order);
        // Each swap moves a path and its number together, so position p still pairs lockN with N.
        for (size_t p = 0; p < 6; ++p)
            EXPECT_EQ(shuffledPaths[p], "lock" + shuffledNumbers[p]);
        // Exactly five draws were taken.
        Random::scriptDraws({ 9 });
        EXPECT_EQ(Random::arc4random_uniform(10), 9u);
    }
}

TEST(ImageLockJudging, RightExactlyWhenThePicksShowOneTwoThree)
{
    const std::vector<std::string> order { "4", "1", "6", "3", "5", "2" };
    // This order puts picture 1 at position 1, picture 2 at position 5 and picture 3 at position
    // 3. Positions outside the order are ignored before the count, so { 1, 5, 6, 3 } counts as
    // three right picks, while { -1, 1, 5 } leaves only two.
    const struct {
        const char* name;
        std::vector<long> positions;
        bool right;
    } cases[] = {
        { "1 2 3", { 1, 5, 3 }, true },
        { "3 1 2", { 3, 1, 5 }, true },
        { "2 3 1", { 5, 3, 1 }, true },
        { "two right one wrong", { 1, 5, 0 }, false },
        { "all wrong", { 0, 2, 4 }, false },
        { "four picks never right", { 1, 5, 3, 0 }, false },
        { "only two picks", { 1, 5 }, false },
        { "a position past the order adds nothing", { 1, 5, 6, 3 }, true },
        { "a negative position adds nothing", { -1, 1, 5 }, false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(imageLockSelectionIsRight(order, row.positions), row.right) << row.name;
}

}
