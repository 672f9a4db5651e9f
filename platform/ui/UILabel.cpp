/*
 * Keeps a label's text and text attributes, and each setter marks the view for redrawing. Sizing
 * and drawing both measure the text with NSStringBoundingSize under the same attributes, so font,
 * alignment, line limit and line breaking apply alike to both.
 */
#include "platform/ui/UILabel.h"

#include <cmath>

UILabel::UILabel()
    : UILabel(CGRect {})
{
}

UILabel::UILabel(CGRect frame)
    : UIView(frame)
{
    // Touches pass through a label unless a caller turns interaction back on.
    setUserInteractionEnabled(false);
}

void UILabel::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void UILabel::setFont(UIFont font)
{
    m_attributes.font = font;
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor color)
{
    m_attributes.color = color;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment)
{
    m_attributes.alignment = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines)
{
    // A negative count is clamped to 0, which means no line limit.
    m_attributes.numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    m_attributes.lineBreakMode = mode;
    setNeedsDisplay();
}

std::optional<std::string> UILabel::displayedText() const
{
    // An empty label reports no text rather than an empty string.
    if (m_text.empty())
        return std::nullopt;
    return m_text;
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    // A width of 0 or less leaves the width unbounded.
    double width = size.width > 0 ? size.width : INFINITY;
    return NSStringBoundingSize(m_text, { width, 0 }, m_attributes);
}

void UILabel::drawRect(CGContextRef context, CGRect)
{
    CGRect box = bounds();
    // As UIKit draws a label: the lines that fit, centred vertically in the bounds.
    CGSize text = NSStringBoundingSize(m_text, box.size, m_attributes);
    // The offset is floored to whole points. Example: bounds 44 high and text 21 high give
    // floor(23 / 2) = 11. Text taller than the bounds gets a negative offset.
    CGRect rect { { box.minX(), box.minY() + std::floor((box.size.height - text.height) / 2) }, { box.size.width, text.height } };
    NSStringDrawInRect(context, m_text, rect, m_attributes);
}
