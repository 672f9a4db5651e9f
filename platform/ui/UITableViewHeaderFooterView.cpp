#include "platform/ui/UITableViewHeaderFooterView.h"

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UITableViewMetrics.h"

#include <algorithm>

using UITableViewMetrics::groupedBelowTitle;
using UITableViewMetrics::headerText;
using UITableViewMetrics::margin;

UITableViewHeaderFooterView::UITableViewHeaderFooterView()
    : m_textLabel(std::make_shared<UILabel>())
{
    auto text = headerText();
    m_textLabel->setFont(text.font);
    m_textLabel->setTextColor(text.color);
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
}

void UITableViewHeaderFooterView::layoutSubviews()
{
    // A view cannot take subviews while it is being made, so they join at the first layout.
    if (m_textLabel->superview().get() != this)
        addSubview(m_textLabel);
    CGRect b = bounds();
    double width = std::max(0.0, b.size.width - 2 * margin);
    CGSize size = NSStringBoundingSize(m_textLabel->text(), { width, 0 }, m_textLabel->textAttributes());
    double height = std::min(size.height, b.size.height);
    // Grouped titles sit at the bottom of their header, plain ones in its middle.
    double y = backgroundColor() ? (b.size.height - height) / 2 : b.size.height - groupedBelowTitle - height;
    m_textLabel->setFrame({ { margin, std::max(0.0, y) }, { width, height } });
}
