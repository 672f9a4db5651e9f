#pragma once

// What the pieces of a table share: the side margin and how a section title is written.

#include "platform/ui/NSStringDrawing.h"

namespace UITableViewMetrics {

inline constexpr double margin = 16;
inline constexpr double headerFontSize = 13;
inline constexpr double groupedBelowTitle = 7;

inline NSTextAttributes headerText()
{
    NSTextAttributes text;
    text.font = UIFont::systemFontOfSize(headerFontSize);
    text.color = UIColor::colorWithRGBA(0.43, 0.43, 0.45, 1);
    text.numberOfLines = 0;
    text.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    return text;
}

}
