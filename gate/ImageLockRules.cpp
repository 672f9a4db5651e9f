/*
 * Holds the picture lock's pure rules, which ImageLockView uses. It computes fixed frames, runs a
 * Fisher–Yates shuffle that moves two parallel lists in step, and matches a pick against the six
 * orders of 1, 2 and 3.
 */
#include "gate/ImageLockRules.h"

#include "platform/foundation/Random.h"
#include "shared/TallScreen.h"

#include <algorithm>
#include <utility>

ImageLockLayout imageLockLayout(CGSize screenSize, CGSize viewSize)
{
    using L = ImageLockLayout;
    ImageLockLayout layout;
    // On a 375 by 667 screen the panel sits at (37.5, 183.5). Its 300 width fits three 100-point
    // columns, and the two rows leave 50 points for the reset button.
    layout.contentView = CGRectMake(screenSize.width / 2 - 150, screenSize.height / 2 - 150, 300, 250);
    for (int p = 0; p < 6; ++p)
        layout.tiles[p] = CGRectMake(L::tileSize * (p % L::columns), L::tileSize * (p / L::columns), L::tileSize, L::tileSize);
    layout.resetButton = CGRectMake(120, 215, 60, 30);
    double noticeTop = 40 + TallScreen::offsetFor(screenSize.height);
    layout.noticeLable = CGRectMake(viewSize.width / 2 - 150, noticeTop, 300, 40);
    layout.cancleBtn = CGRectMake(viewSize.width / 2 - 30, viewSize.height - 100, 60, 30);
    return layout;
}

void imageLockShuffle(std::vector<std::string>& paths, std::vector<std::string>& numbers)
{
    auto n = static_cast<std::uint32_t>(std::min(paths.size(), numbers.size()));
    while (n > 1) {
        // j is drawn from 0 to n - 1, so the last unshuffled slot may swap with itself.
        std::uint32_t j = Random::arc4random_uniform(n);
        std::swap(paths[n - 1], paths[j]);
        std::swap(numbers[n - 1], numbers[j]);
        --n;
    }
}

bool imageLockSelectionIsRight(const std::vector<std::string>& currentImagesOrder, const std::vector<long>& selectedPositions)
{
    std::string text;
    for (long position : selectedPositions)
        if (position >= 0 && static_cast<size_t>(position) < currentImagesOrder.size())
            text += currentImagesOrder[position];
    // Exact matches only, so four taps or a repeated position never pass.
    for (const char* right : { "123", "132", "213", "231", "312", "321" })
        if (text == right)
            return true;
    return false;
}
