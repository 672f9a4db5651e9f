#include "shared/CirclLockLayout.h"

#include "shared/TallScreen.h"

#include <algorithm>
#include <cmath>

CirclLockLayout circlLockLayout(CGSize viewSize, double screenHeight)
{
    using L = CirclLockLayout;
    const double width = viewSize.width;
    const double height = viewSize.height;
    const double offset = TallScreen::offsetFor(screenHeight);

    // The free space between two columns once both margins and the three dots are taken off;
    // rows lie 40 points further apart than columns.
    const double gap = (width - 2 * L::sideMargin - 3 * L::dotSize) / 2;
    const float top = static_cast<float>(offset) + 44.0f + 44.0f;

    CirclLockLayout layout;
    for (int i = 0; i < 9; ++i) {
        int column = i % 3;
        int row = i / 3;
        double x = std::trunc(L::sideMargin + column * (L::dotSize + gap));
        double y = std::trunc(top + L::sideMargin + row * (L::dotSize + gap + 40));
        layout.dots[i] = CGRectMake(x, y, L::dotSize, L::dotSize);
    }
    layout.noticeLable = CGRectMake(width / 2 - 150, 40 + offset, 300, 40);
    layout.cancleBtn = CGRectMake(width / 2 - 30, height - 60 - 40, 60, 30);
    return layout;
}

std::vector<int> circlDotsOfPatternText(std::string_view patternText)
{
    std::vector<int> dots;
    for (char c : patternText)
        if (c >= '1' && c <= '9')
            dots.push_back(c - '0');
    return dots;
}

CGRect circlLineDamage(const std::vector<CGPoint>& points, double lineWidth)
{
    if (points.empty())
        return {};
    double left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (auto& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Round joins and the cut end reach half the stroke past a point; one more for the
    // antialiased edge.
    double reach = lineWidth / 2 + 1;
    return { { left - reach, top - reach }, { right - left + 2 * reach, bottom - top + 2 * reach } };
}
