#pragma once

#include "platform/ui/Geometry.h"

#include <array>
#include <string>
#include <vector>

// The picture lock's rules, apart from its views: where everything sits, how the six pictures
// are shuffled, and when a pick is right.

struct ImageLockLayout {
    static constexpr int columns = 3;
    static constexpr double tileSize = 100;

    // In the picture lock's own coordinates.
    CGRect contentView;
    CGRect noticeLable;
    CGRect cancleBtn;
    // In contentView's coordinates; position p is column p mod 3, row p div 3.
    std::array<CGRect, 6> tiles;
    CGRect resetButton;
};

// The panel follows the main screen (centred on it); the notice and Cancel follow the view.
ImageLockLayout imageLockLayout(CGSize screenSize, CGSize viewSize);

// One uniform random permutation (arc4random_uniform with bounds n, n - 1, ..., 2), applied
// with the same swaps to both lists, which must be of one length.
void imageLockShuffle(std::vector<std::string>& paths, std::vector<std::string>& numbers);

// The picture numbers at the selected positions, in tap order, make a text; a position outside
// the order adds nothing. The pick is right when that text is 1, 2 and 3 in any order.
bool imageLockSelectionIsRight(const std::vector<std::string>& currentImagesOrder, const std::vector<long>& selectedPositions);
