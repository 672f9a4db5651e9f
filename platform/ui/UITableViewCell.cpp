/*
 * Builds a table row. The constructor styles the text, detail and image views for the cell style.
 * layoutSubviews puts them on the content view and divides the width between them and the
 * accessory. drawRect paints the separator lines and any drawn accessory indicator. The accessory
 * setters and setSectionPosition store state that layoutSubviews and drawRect read, and trigger a
 * fresh layout or redraw so the change shows. Selection changes only the selected flag and the
 * background colour.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UITableViewMetrics.h"

#include <algorithm>

namespace {

using UITableViewMetrics::margin;
constexpr double accessoryGap = 8;

const UIColor separatorColor = UIColor::colorWithRGBA(0.78, 0.78, 0.8, 1);
const UIColor detailTextColor = UIColor::colorWithRGBA(0.56, 0.56, 0.58, 1);
const UIColor selectedColor = UIColor::colorWithRGBA(0.85, 0.85, 0.85, 1);

}

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRect { {}, { 320, defaultHeight } })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<UIView>())
    , m_textLabel(std::make_shared<UILabel>())
    , m_detailTextLabel(std::make_shared<UILabel>())
    , m_imageView(std::make_shared<UIImageView>())
{
    setBackgroundColor(UIColor::whiteColor());
    m_textLabel->setFont(UIFont::systemFontOfSize(17));
    // Subtitle puts a smaller 12-point detail in black under the title; the other styles give a
    // 17-point grey detail.
    m_detailTextLabel->setFont(UIFont::systemFontOfSize(style == UITableViewCellStyle::Subtitle ? 12 : 17));
    m_detailTextLabel->setTextColor(style == UITableViewCellStyle::Subtitle ? UIColor::blackColor() : detailTextColor);
    if (style == UITableViewCellStyle::Value1)
        m_detailTextLabel->setTextAlignment(NSTextAlignment::Right);
    // The default style has no detail slot, so its label stays hidden whatever text it is given.
    m_detailTextLabel->setHidden(style == UITableViewCellStyle::Default);
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view)
{
    if (m_accessoryView == view)
        return;
    // The old view is detached only if it is still this cell's subview; one moved elsewhere is
    // left where it is.
    if (m_accessoryView && m_accessoryView->superview().get() == this)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    // Lays out at once so the content view shrinks or grows around the new accessory.
    layoutSubviews();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type)
{
    m_accessoryType = type;
    layoutSubviews();
    // A redraw is needed because the disclosure and checkmark indicators are drawn by drawRect,
    // not held in a view.
    setNeedsDisplay();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    // With selection style None the cell never reports itself selected, even when asked.
    m_selected = selected && m_selectionStyle != UITableViewCellSelectionStyle::None;
    setBackgroundColor(m_selected ? selectedColor : UIColor::whiteColor());
}

// Only the selection is reset; texts, image and accessory keep whatever the last user set.
void UITableViewCell::prepareForReuse() { setSelected(false); }

void UITableViewCell::setSectionPosition(bool first, bool last)
{
    // Unchanged positions skip the redraw, so a table can call this for every row on each pass.
    if (first == m_firstInSection && last == m_lastInSection)
        return;
    m_firstInSection = first;
    m_lastInSection = last;
    setNeedsDisplay();
}

void UITableViewCell::layoutSubviews()
{
    // Views the owner added to the cell itself (a text field) keep their frames.
    if (m_contentView->superview().get() != this)
        insertSubview(m_contentView, 0);
    for (auto& label : { std::static_pointer_cast<UIView>(m_imageView), std::static_pointer_cast<UIView>(m_textLabel), std::static_pointer_cast<UIView>(m_detailTextLabel) })
        if (label->superview() != m_contentView)
            m_contentView->addSubview(label);

    CGRect b = bounds();
    double right = b.size.width;
    if (m_accessoryView) {
        CGSize size = m_accessoryView->frame().size;
        // A view with no size yet is sized to fit half the cell's width and its full height.
        if (size.width <= 0 || size.height <= 0)
            size = m_accessoryView->sizeThatFits({ b.size.width / 2, b.size.height });
        // Example: a 320 by 44 cell with a 51 by 31 accessory puts it at x 253, y 6.5, and the
        // content view ends at 253 - 8 = 245.
        m_accessoryView->setFrame({ { b.size.width - margin - size.width, (b.size.height - size.height) / 2 }, size });
        right = m_accessoryView->frame().minX() - accessoryGap;
    } else if (m_accessoryType != UITableViewCellAccessoryType::None) {
        // A drawn indicator reserves 20 points plus the margin, leaving 284 of 320 points for the
        // content view.
        right = b.size.width - margin - 20;
    }
    m_contentView->setFrame({ { 0, 0 }, { right, b.size.height } });

    double x = margin;
    if (m_imageView->image()) {
        // The image is square, at most 29 points and 4 points clear of top and bottom: a 44-point
        // row gives 29, and labels then start at 16 + 29 + 16 = 61.
        double side = std::min(b.size.height - 8, 29.0);
        m_imageView->setFrame({ { margin, (b.size.height - side) / 2 }, { side, side } });
        x += side + margin;
    } else {
        m_imageView->setFrame({});
    }
    // The right margin is dropped when an accessory already keeps a gap from the edge.
    double end = right - (m_accessoryView || m_accessoryType != UITableViewCellAccessoryType::None ? 0 : margin);
    double width = std::max(0.0, end - x);
    switch (m_style) {
    case UITableViewCellStyle::Default:
        m_textLabel->setFrame({ { x, 0 }, { width, b.size.height } });
        break;
    case UITableViewCellStyle::Value1:
    case UITableViewCellStyle::Value2: {
        // Empty detail text takes no room, so the title spans the whole width.
        CGSize detail = m_detailTextLabel->text().empty() ? CGSize {} : m_detailTextLabel->sizeThatFits({ width / 2, b.size.height });
        double detailWidth = std::min(detail.width, width / 2);
        m_detailTextLabel->setFrame({ { end - detailWidth, 0 }, { detailWidth, b.size.height } });
        // Example: 288 points of width and a 60-point detail place the detail at end - 60 and give
        // the title 288 - 60 - 8 = 220 points.
        m_textLabel->setFrame({ { x, 0 }, { std::max(0.0, width - detailWidth - (detailWidth > 0 ? 8 : 0)), b.size.height } });
        break;
    }
    case UITableViewCellStyle::Subtitle:
        // A 44-point row gives the title y 4, height 20, and the detail y 22, height 18.
        m_textLabel->setFrame({ { x, 4 }, { width, b.size.height / 2 - 2 } });
        m_detailTextLabel->setFrame({ { x, b.size.height / 2 }, { width, b.size.height / 2 - 4 } });
        break;
    }
}

void UITableViewCell::drawRect(CGContextRef context, CGRect)
{
    CGRect b = bounds();
    CGContextSetFillColorWithColor(context, separatorColor);
    // The top hairline belongs only to a section's first row; other rows rely on the bottom line
    // of the row above.
    if (m_firstInSection)
        CGContextFillRect(context, { { 0, 0 }, { b.size.width, 0.5 } });
    // Example: inner rows of a 320-point cell get a bottom line from x 16, 304 long; the last
    // row's line runs edge to edge.
    double inset = m_lastInSection ? 0 : margin;
    CGContextFillRect(context, { { inset, b.size.height - 0.5 }, { b.size.width - inset, 0.5 } });

    double mid = b.size.height / 2;
    double x = b.size.width - margin;
    switch (m_accessoryType) {
    case UITableViewCellAccessoryType::None:
        break;
    case UITableViewCellAccessoryType::DisclosureIndicator:
    case UITableViewCellAccessoryType::DetailDisclosureButton:
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithRGBA(0.78, 0.78, 0.8, 1));
        CGContextSetLineWidth(context, 2);
        CGContextBeginPath(context);
        // A chevron 7 points wide and 14 high, its tip at the right margin and centred vertically.
        CGContextMoveToPoint(context, x - 7, mid - 7);
        CGContextAddLineToPoint(context, x, mid);
        CGContextAddLineToPoint(context, x - 7, mid + 7);
        CGContextStrokePath(context);
        break;
    case UITableViewCellAccessoryType::Checkmark:
        CGContextSetStrokeColorWithColor(context, UIColor::systemBlueColor());
        CGContextSetLineWidth(context, 2);
        CGContextBeginPath(context);
        // Example: in a 320 by 44 cell the tick runs from (290, 22) down to (295, 27) and up to
        // (304, 16).
        CGContextMoveToPoint(context, x - 14, mid);
        CGContextAddLineToPoint(context, x - 9, mid + 5);
        CGContextAddLineToPoint(context, x, mid - 6);
        CGContextStrokePath(context);
        break;
    }
}
