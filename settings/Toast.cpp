/*
 * Shows a toast: showInView measures the message, sizes the box with frameFor, adds the label and
 * the toast to the view, then sets up a tap and a timer that both end in hideToast, which stops
 * the timer and removes the toast.
 */
#include "Toast.h"

#include "platform/ui/UITapGestureRecognizer.h"
#include "shared/ProtectedCallback.h"

#include <algorithm>
#include <cmath>

namespace {
// The lambda runs once during static initialisation so the class registration happens before any
// toast is made; the flag is never read.
const bool registered = [] {
    objc_registerClass<ToastView>("CSToastView");
    return true;
}();
}

CGRect ToastView::frameFor(CGSize viewSize, CGSize textSize, double bottomInset)
{
    // Example: in a 320 by 568 view with text measuring 100.3 by 19.2, textWidth is min(101, 256)
    // = 101, so the box is 121 by 40, x is (320 - 121) / 2 = 99.5 and y is 568 - 0 - 10 - 40 =
    // 518.
    double textWidth = std::min(std::ceil(textSize.width), viewSize.width * maxWidthFraction);
    double width = textWidth + 2 * padding;
    double height = std::ceil(textSize.height) + 2 * padding;
    double x = (viewSize.width - width) / 2;
    double y = viewSize.height - bottomInset - padding - height;
    return { { x, y }, { width, height } };
}

ToastView::ToastView(std::string message)
    : m_message(std::move(message))
{
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    layer().cornerRadius = 10;
    setClipsToBounds(true);
}

std::shared_ptr<UILabel> ToastView::messageLabel()
{
    if (!m_messageLabel) {
        m_messageLabel = std::make_shared<UILabel>();
        m_messageLabel->setText(m_message);
        m_messageLabel->setFont(UIFont::systemFontOfSize(fontSize));
        m_messageLabel->setTextColor(UIColor::whiteColor());
        m_messageLabel->setTextAlignment(NSTextAlignment::Left);
        // Zero lines with word wrapping lets a long message wrap across several lines within the
        // measured width.
        m_messageLabel->setNumberOfLines(0);
        m_messageLabel->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    }
    return m_messageLabel;
}

void ToastView::showInView(UIView& view)
{
    auto label = messageLabel();
    CGSize viewSize = view.bounds().size;
    CGSize limit { viewSize.width * maxWidthFraction, viewSize.height * maxWidthFraction };
    CGSize textSize = NSStringBoundingSize(m_message, limit, label->textAttributes());
    setFrame(frameFor(viewSize, textSize));
    label->setFrame({ { padding, padding }, { frame().size.width - 2 * padding, frame().size.height - 2 * padding } });
    addSubview(label);
    view.addSubview(sharedFromThis());

    // The tap and the timer capture the toast weakly, so neither keeps it alive, and a toast that
    // is already gone is simply skipped.
    std::weak_ptr<UIView> weakSelf = sharedFromThis();
    auto hide = [weakSelf] {
        guarded("hiding a toast", [&] {
            if (auto self = std::static_pointer_cast<ToastView>(weakSelf.lock()))
                self->hideToast();
        });
    };
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([hide](UIGestureRecognizer&) { hide(); }));
    m_timer = NSTimer::scheduledTimerWithTimeInterval(duration, false, [hide](NSTimer&) { hide(); });
}

void ToastView::hideToast()
{
    if (m_timer) {
        // Invalidating the timer means a toast closed early by a tap is not hidden a second time
        // when the three seconds run out.
        m_timer->invalidate();
        m_timer.reset();
    }
    removeFromSuperview();
}

std::shared_ptr<ToastView> makeToast(UIView& view, std::string message)
{
    auto toast = std::make_shared<ToastView>(std::move(message));
    toast->showInView(view);
    return toast;
}
