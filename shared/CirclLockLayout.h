#pragma once

#include "platform/ui/Geometry.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Where the pattern grid puts its dots, its notice line and its Cancel button. Worked out once,
// from the view's size and the main screen's height (see TallScreen).
struct CirclLockLayout {
    static constexpr double dotSize = 68;
    static constexpr double sideMargin = 32;

    // Dot n (1 to 9) at index n - 1, row by row from the top left.
    std::array<CGRect, 9> dots;
    CGRect noticeLable;
    CGRect cancleBtn;
};

CirclLockLayout circlLockLayout(CGSize viewSize, double screenHeight);

// What a change of the line covers: the box round the points it moved through (the ends of the
// stretches drawn or wiped), as wide as the stroke reaches past them. Empty without points.
CGRect circlLineDamage(const std::vector<CGPoint>& points, double lineWidth);

// The dot numbers of a pattern text, in order. Characters other than "1" to "9" name no dot
// and are skipped, so a text from outside the grid can never reach past the nine dots.
std::vector<int> circlDotsOfPatternText(std::string_view patternText);
