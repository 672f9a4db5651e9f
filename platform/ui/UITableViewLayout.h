#pragma once

#include "platform/ui/Geometry.h"

#include <optional>
#include <string>
#include <vector>

enum class UITableViewStyle {
    Plain,
    Grouped
};

// The geometry of a table's content: where each header and row lies, from the top of the
// content. A pure function of the style, the width and what the data source says.
struct UITableViewSectionSpec {
    std::optional<std::string> headerTitle;
    std::vector<double> rowHeights;
};
struct UITableViewSectionGeometry {
    CGRect header;
    std::vector<CGRect> rows;
};
struct UITableViewGeometry {
    std::vector<UITableViewSectionGeometry> sections;
    double contentHeight { 0 };
};
namespace UITableViewLayout {
// Grouped: a titled header is a gap of 17 points, the title's lines (13-point text) and 7
// points below; an untitled one is 35 points above the first section and 17 above the others;
// 17 points close the content. Plain: a titled header is 28 points high, an untitled one 0.
double headerHeight(UITableViewStyle, long section, const std::optional<std::string>& title, double width);
UITableViewGeometry compute(UITableViewStyle, double width, const std::vector<UITableViewSectionSpec>&);
}
