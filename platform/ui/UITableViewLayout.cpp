/*
 * Computes where each section header and row lies from the top of a table's content, stacking them
 * downward section by section. headerHeight picks a header's height from the style, whether the
 * section is first, and whether it has a title. compute adds each row below its header and closes
 * grouped tables with one more gap.
 */
#include "platform/ui/UITableViewLayout.h"

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UITableViewMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

using UITableViewMetrics::groupedBelowTitle;
using UITableViewMetrics::headerText;
using UITableViewMetrics::margin;
constexpr double groupedGap = 17;
constexpr double groupedFirstTitledGap = 28;
constexpr double groupedFirstUntitled = 35;
constexpr double plainTitledHeader = 28;

}

double UITableViewLayout::headerHeight(UITableViewStyle style, long section, const std::optional<std::string>& title, double width)
{
    // A title that is present but empty counts as no title.
    bool titled = title && !title->empty();
    if (style == UITableViewStyle::Plain)
        return titled ? plainTitledHeader : 0;
    if (!titled)
        return section == 0 ? groupedFirstUntitled : groupedGap;
    // The wrap width is floored at 1 so a very narrow table still measures the title.
    CGSize text = NSStringBoundingSize(*title, { std::max(1.0, width - 2 * margin), 0 }, headerText());
    // Example: a titled second section whose title measures 16 points is 17 + 16 + 7 = 40 points
    // high.
    return (section == 0 ? groupedFirstTitledGap : groupedGap) + std::ceil(text.height) + groupedBelowTitle;
}

UITableViewGeometry UITableViewLayout::compute(UITableViewStyle style, double width, const std::vector<UITableViewSectionSpec>& sections)
{
    UITableViewGeometry geometry;
    double y = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
        UITableViewSectionGeometry section;
        double header = headerHeight(style, static_cast<long>(s), sections[s].headerTitle, width);
        section.header = { { 0, y }, { width, header } };
        y += header;
        for (double height : sections[s].rowHeights) {
            section.rows.push_back({ { 0, y }, { width, height } });
            y += height;
        }
        geometry.sections.push_back(std::move(section));
    }
    if (style == UITableViewStyle::Grouped && !sections.empty())
        y += groupedGap;
    geometry.contentHeight = y;
    return geometry;
}
