/*
 * A search field drawn by hand: the background, field, magnifier, text or placeholder and caret
 * are all painted in drawRect, and only the Cancel button is a real subview, added at first
 * layout. Editing goes through the responder chain. becomeFirstResponder and resignFirstResponder
 * ask the delegate first and report afterwards, typeText takes focus before changing the text, and
 * a tap inside the field frame begins editing. Every delegate call is made while a strong
 * reference to the bar is held.
 */
#include "platform/ui/UISearchBar.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UITextField.h"

#include <algorithm>

namespace {

// How far the field and the Cancel button sit in from the bar's edges.
constexpr double margin = 8;
constexpr double fieldHeight = 36;
constexpr double cancelGap = 8;
const UIColor fieldColor = UIColor::colorWithRGBA(0.89, 0.89, 0.91, 1);
const UIColor hintColor = UIColor::colorWithRGBA(0.56, 0.56, 0.58, 1);

NSTextAttributes fieldText()
{
    NSTextAttributes text;
    text.font = UIFont::systemFontOfSize(17);
    text.alignment = NSTextAlignment::Left;
    return text;
}

}

// Default size is 320 by 56.
UISearchBar::UISearchBar()
    : UISearchBar(CGRect { {}, { 320, 56 } })
{
}

UISearchBar::UISearchBar(CGRect frame)
    : UIView(frame)
    , m_cancelButton(UIButton::buttonWithType(UIButtonType::System))
{
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    m_cancelButton->setHidden(true);
    m_cancelButton->addAction([this](UIControl&) {
        // Keeps the bar alive if the delegate releases it during the callback.
        auto keep = sharedFromThis();
        if (auto* owner = delegate())
            owner->searchBarCancelButtonClicked(this);
    },
        UIControlEvents::TouchUpInside);
}

void UISearchBar::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void UISearchBar::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void UISearchBar::setSearchBarStyle(UISearchBarStyle style)
{
    m_style = style;
    setNeedsDisplay();
}

void UISearchBar::setBarTintColor(std::optional<UIColor> color)
{
    m_barTintColor = color;
    setNeedsDisplay();
}

void UISearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancelButton = shows;
    // Lays out at once, so cancelButton() and the field frame reflect the change right away.
    layoutSubviews();
    setNeedsDisplay();
}

// nullptr while the Cancel button is not shown.
std::shared_ptr<UIButton> UISearchBar::cancelButton() const { return m_showsCancelButton ? m_cancelButton : nullptr; }

void UISearchBar::setDelegate(UISearchBarDelegate* delegate) { m_delegate.set(delegate); }

UISearchBarDelegate* UISearchBar::delegate() const { return m_delegate.get(); }

bool UISearchBar::isFirstResponder() const { return UIResponderChain::firstResponder().get() == this; }

bool UISearchBar::becomeFirstResponder()
{
    // Already editing: the delegate is neither asked nor told.
    if (isFirstResponder())
        return true;
    auto keep = sharedFromThis();
    if (auto* owner = delegate(); owner && !owner->searchBarShouldBeginEditing(this))
        return false;
    // Lets the current first responder go before this bar takes its place.
    UIResponderChain::resignCurrent();
    std::weak_ptr<UIView> weak = keep;
    // The chain gets a weak reference and a callback it can use to make the bar resign.
    UIResponderChain::setFirstResponder(keep, [weak] {
        if (auto bar = std::dynamic_pointer_cast<UISearchBar>(weak.lock()))
            bar->resignFirstResponder();
    });
    setNeedsDisplay();
    if (auto* owner = delegate())
        owner->searchBarTextDidBeginEditing(this);
    return true;
}

bool UISearchBar::resignFirstResponder()
{
    // Not editing counts as success.
    if (!isFirstResponder())
        return true;
    auto keep = sharedFromThis();
    if (auto* owner = delegate(); owner && !owner->searchBarShouldEndEditing(this))
        return false;
    UIResponderChain::clear();
    setNeedsDisplay();
    if (auto* owner = delegate())
        owner->searchBarTextDidEndEditing(this);
    return true;
}

void UISearchBar::typeText(const std::string& text)
{
    auto keep = sharedFromThis();
    // Typing needs focus; if the delegate refuses, the text stays as it was.
    if (!becomeFirstResponder())
        return;
    // Same text: no change is reported.
    if (m_text == text)
        return;
    m_text = text;
    setNeedsDisplay();
    if (auto* owner = delegate())
        owner->textDidChange(this, m_text);
}

void UISearchBar::pressSearchButton()
{
    auto keep = sharedFromThis();
    // The search button reports only while the bar is editing.
    if (!isFirstResponder())
        return;
    if (auto* owner = delegate())
        owner->searchBarSearchButtonClicked(this);
}

CGRect UISearchBar::fieldFrame() const
{
    CGRect b = bounds();
    double right = b.size.width - margin;
    // The field stops cancelGap short of the Cancel button, whose frame comes from the last
    // layout.
    if (m_showsCancelButton)
        right = m_cancelButton->frame().minX() - cancelGap;
    // The field is 36 high, or the bar's height less 4 above and below when that is smaller, and
    // never negative. Example: a 40-high bar gives 32, centred at y 4.
    double height = std::min(fieldHeight, std::max(0.0, b.size.height - 2 * 4));
    // Example: a bar 320 wide with no Cancel button gives a field from x 8 to 312, 304 wide.
    return { { b.minX() + margin, b.minY() + (b.size.height - height) / 2 }, { std::max(0.0, right - margin), height } };
}

void UISearchBar::layoutSubviews()
{
    // A view cannot take subviews while it is being made, so the button joins at the first layout.
    if (m_cancelButton->superview().get() != this)
        addSubview(m_cancelButton);
    m_cancelButton->setHidden(!m_showsCancelButton);
    CGRect b = bounds();
    CGSize size = m_cancelButton->sizeThatFits({ b.size.width / 3, b.size.height });
    // Pinned to the right margin and centred vertically. It is placed even while hidden, and
    // fieldFrame reads this frame.
    m_cancelButton->setFrame({ { b.size.width - margin - size.width, (b.size.height - size.height) / 2 }, size });
}

std::optional<std::string> UISearchBar::displayedText() const
{
    // The text, else the placeholder, else nothing.
    if (!m_text.empty())
        return m_text;
    if (!m_placeholder.empty())
        return m_placeholder;
    return std::nullopt;
}

std::shared_ptr<UIView> UISearchBar::hitTest(CGPoint point, const UIEvent* event)
{
    // A hidden or non-interactive bar, one with alpha under 0.01, or a point outside the bar takes
    // no touch.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point, event))
        return nullptr;
    // The Cancel button gets its own touches only while it is shown; any other point goes to the
    // bar itself.
    if (m_showsCancelButton && m_cancelButton->frame().contains(point))
        return m_cancelButton;
    return sharedFromThis();
}

void UISearchBar::touchesEnded(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    // Only the first touch counts, and only inside the field frame.
    if (fieldFrame().contains(touches.front()->locationInView(this)))
        becomeFirstResponder();
}

void UISearchBar::drawRect(CGContextRef context, CGRect)
{
    CGRect b = bounds();
    // The bar background is painted when a tint is set or the style is Default; other styles with
    // no tint show only the field.
    if (m_barTintColor || m_style == UISearchBarStyle::Default) {
        CGContextSetFillColorWithColor(context, m_barTintColor.value_or(UIColor::colorWithRGBA(0.79, 0.79, 0.81, 1)));
        CGContextFillRect(context, b);
    }
    CGRect field = fieldFrame();
    CGContextSetFillColorWithColor(context, fieldColor);
    CGContextBeginPath(context);
    CGContextAddRoundedRect(context, field, 10);
    CGContextFillPath(context);

    // The magnifier: a ring and its handle.
    double cx = field.minX() + 16;
    // The magnifier is centred 16 points into the field and 1 point above its middle.
    double cy = field.midY() - 1;
    CGContextSetStrokeColorWithColor(context, hintColor);
    CGContextSetLineWidth(context, 2);
    CGContextBeginPath(context);
    CGContextAddEllipseInRect(context, { { cx - 6, cy - 6 }, { 12, 12 } });
    CGContextStrokePath(context);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, cx + 4.5, cy + 4.5);
    CGContextAddLineToPoint(context, cx + 9, cy + 9);
    CGContextStrokePath(context);

    NSTextAttributes text = fieldText();
    std::string shown = m_text.empty() ? m_placeholder : m_text;
    // The placeholder is drawn in the hint colour.
    if (m_text.empty())
        text.color = hintColor;
    // The text area starts 30 points in, past the magnifier, and leaves 6 points spare on the
    // right.
    CGRect area { { field.minX() + 30, field.minY() }, { std::max(0.0, field.size.width - 36), field.size.height } };
    CGSize size = NSStringBoundingSize(shown, area.size, text);
    NSStringDrawInRect(context, shown, { { area.minX(), area.midY() - size.height / 2 }, { area.size.width, size.height } }, text);
    if (UIResponderChain::showsCaret(*this)) {
        // The caret sits 1 point after the measured text, capped at the area's width. With empty
        // text it sits at the start, even while the placeholder shows.
        double caretX = area.minX() + (m_text.empty() ? 0 : std::min(size.width, area.size.width)) + 1;
        CGContextSetFillColorWithColor(context, m_tintColor.value_or(UIColor::systemBlueColor()));
        CGContextFillRect(context, { { caretX, area.midY() - 10 }, { 2, 20 } });
    }
}
