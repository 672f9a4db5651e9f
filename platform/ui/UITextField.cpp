/*
 * Provides a single-line text field and the shared record of which view holds the keyboard.
 * UIResponderChain keeps one weak reference to that view and a callback that ends its editing.
 * This lets becomeFirstResponder make the previous holder resign before it takes over. Editing
 * starts from a tap that ends inside the field or from typeText. drawRect paints the border, the
 * text or placeholder, and a caret only while showsCaret finds nothing covering the field.
 */
#include "platform/ui/UITextField.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

const UIColor placeholderColor = UIColor::colorWithRGBA(0.78, 0.78, 0.8, 1);
constexpr double textInset = 7;

// The weak reference lets the record go empty when its view is destroyed, without keeping the view
// alive.
struct Responder {
    std::weak_ptr<UIView> view;
    std::function<void()> resign;
};

Responder& currentResponder()
{
    // One record shared by every view that takes the keyboard.
    static Responder responder;
    return responder;
}

// One bullet per character, not per byte.
std::string bullets(const std::string& text)
{
    std::string out;
    // Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx), so a two-byte character
    // still gets one bullet.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            out += "\u2022";
    return out;
}

}

namespace UIResponderChain {

std::shared_ptr<UIView> firstResponder() { return currentResponder().view.lock(); }

void setFirstResponder(const std::shared_ptr<UIView>& view, std::function<void()> resign)
{
    currentResponder() = { view, std::move(resign) };
}

void clear() { currentResponder() = {}; }

bool showsCaret(const UIView& view)
{
    if (firstResponder().get() != &view)
        return false;
    // A presented screen (an alert, a sheet) covers the keyboard's owner: the caret is not
    // shown until it goes.
    auto window = UIApplication::sharedApplication().keyWindow();
    // A view outside the key window is not judged against presented screens.
    if (!window || !view.isDescendantOfView(window.get()))
        return true;
    auto top = window->rootViewController();
    if (!top)
        return true;
    // Follows the chain of presented controllers to the one on top.
    while (auto presented = top->presentedViewController())
        top = presented;
    // A top screen whose view is not loaded yet covers nothing.
    return !top->isViewLoaded() || view.isDescendantOfView(top->view().get());
}

void coverChanged()
{
    if (auto view = firstResponder())
        view->setNeedsDisplay();
}

void resignCurrent()
{
    auto current = firstResponder();
    // Copied before the call, since the resign callback clears the record it is stored in.
    auto resign = currentResponder().resign;
    if (current && resign)
        resign();
    else
        clear();
}

}

UITextField::UITextField()
    : UITextField(CGRect {})
{
}

UITextField::UITextField(CGRect frame)
    : UIControl(frame)
{
    m_attributes.font = UIFont::systemFontOfSize(17);
    m_attributes.alignment = NSTextAlignment::Left;
}

void UITextField::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void UITextField::setFont(UIFont font)
{
    m_attributes.font = font;
    setNeedsDisplay();
}

void UITextField::setTextColor(UIColor color)
{
    m_attributes.color = color;
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment)
{
    m_attributes.alignment = alignment;
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure)
{
    m_secureTextEntry = secure;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

bool UITextField::isFirstResponder() const { return UIResponderChain::firstResponder().get() == this; }

bool UITextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    // A disabled field refuses the keyboard and the previous holder keeps it.
    if (!isEnabled())
        return false;
    auto self = sharedFromThis();
    // The previous holder resigns first, so its EditingDidEnd goes out before this field's
    // EditingDidBegin.
    UIResponderChain::resignCurrent();
    std::weak_ptr<UIView> weak = self;
    // Captures a weak reference so the stored callback does not keep the field alive.
    UIResponderChain::setFirstResponder(self, [weak] {
        if (auto field = std::dynamic_pointer_cast<UITextField>(weak.lock()))
            field->resignFirstResponder();
    });
    sendActionsForControlEvents(UIControlEvents::EditingDidBegin);
    setNeedsDisplay();
    return true;
}

bool UITextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    // Cleared before EditingDidEnd is sent, so handlers already see no first responder.
    UIResponderChain::clear();
    sendActionsForControlEvents(UIControlEvents::EditingDidEnd);
    setNeedsDisplay();
    return true;
}

void UITextField::typeText(const std::string& text)
{
    // The first key begins editing, so EditingDidBegin precedes any EditingChanged.
    if (!becomeFirstResponder())
        return;
    if (m_text == text)
        return;
    m_text = text;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEvents::EditingChanged);
}

std::optional<std::string> UITextField::displayedText() const
{
    if (m_text.empty())
        return m_placeholder.empty() ? std::nullopt : std::optional<std::string>(m_placeholder);
    return m_secureTextEntry ? bullets(m_text) : m_text;
}

void UITextField::touchesEnded(const UITouchSet& touches, const UIEvent* event)
{
    // Both are read before the base handler runs, so the check uses the state the touch was
    // tracked with; editing begins only for a tracked touch that ends inside the field.
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    bool tracking = isTracking();
    UIControl::touchesEnded(touches, event);
    if (tracking && inside)
        becomeFirstResponder();
}

void UITextField::drawRect(CGContextRef context, CGRect)
{
    CGRect b = bounds();
    switch (m_borderStyle) {
    case UITextBorderStyle::None:
        break;
    case UITextBorderStyle::RoundedRect:
        CGContextSetFillColorWithColor(context, UIColor::whiteColor());
        CGContextBeginPath(context);
        CGContextAddRoundedRect(context, b, 5);
        CGContextFillPath(context);
        CGContextSetStrokeColorWithColor(context, placeholderColor);
        CGContextSetLineWidth(context, 0.5);
        CGContextBeginPath(context);
        // The half-point stroke is inset by a quarter point so it lies wholly inside the bounds.
        CGContextAddRoundedRect(context, { { 0.25, 0.25 }, { b.size.width - 0.5, b.size.height - 0.5 } }, 5);
        CGContextStrokePath(context);
        break;
    case UITextBorderStyle::Line:
    case UITextBorderStyle::Bezel:
        CGContextSetStrokeColorWithColor(context, UIColor::blackColor());
        CGContextSetLineWidth(context, 1);
        CGContextStrokeRect(context, { { 0.5, 0.5 }, { b.size.width - 1, b.size.height - 1 } });
        break;
    }
    NSTextAttributes attributes = m_attributes;
    // Same choice as displayedText, except that an empty placeholder draws an empty string.
    std::string shown = m_text.empty() ? m_placeholder : (m_secureTextEntry ? bullets(m_text) : m_text);
    if (m_text.empty())
        attributes.color = placeholderColor;
    // Bordered fields keep the text 7 points clear of each side.
    double inset = m_borderStyle == UITextBorderStyle::None ? 0 : textInset;
    CGRect area { { inset, 0 }, { std::max(0.0, b.size.width - 2 * inset), b.size.height } };
    CGSize size = NSStringBoundingSize(shown, area.size, attributes);
    NSStringDrawInRect(context, shown, { { area.minX(), (b.size.height - size.height) / 2 }, { area.size.width, size.height } }, attributes);
    if (UIResponderChain::showsCaret(*this)) {
        // The caret after the text.
        double caretX = area.minX() + (m_text.empty() ? 0 : std::min(area.size.width, size.width)) + 1;
        // For right-aligned or centred text the caret sits 1 point inside the area's right edge.
        if (!m_text.empty() && m_attributes.alignment != NSTextAlignment::Left && m_attributes.alignment != NSTextAlignment::Natural)
            caretX = area.maxX() - 1;
        CGContextSetFillColorWithColor(context, UIColor::systemBlueColor());
        // The caret is 2 by 20 points and centred: in a 31-point field it starts at y 5.5.
        CGContextFillRect(context, { { caretX, (b.size.height - 20) / 2 }, { 2, 20 } });
    }
}
