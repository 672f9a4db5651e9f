#pragma once

#include "platform/ui/NSTimer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

// A short message over a screen that goes away by itself: dark rounded box with white text,
// near the bottom of the view, for three seconds of the platform clock; a tap takes it away
// sooner. Toasts do not queue: a new one shows at once, over any earlier one.
class ToastView : public UIView {
public:
    static constexpr double duration = 3;
    static constexpr double padding = 10;
    static constexpr double maxWidthFraction = 0.8;
    static constexpr double fontSize = 16;

    // The toast's frame in a view of viewSize for a message of textSize, bottom position.
    static CGRect frameFor(CGSize viewSize, CGSize textSize, double bottomInset = 0);

    explicit ToastView(std::string message);

    const std::string& message() const { return m_message; }
    // Lays the toast out in the view, adds it and starts its timer.
    void showInView(UIView&);
    void hideToast();

private:
    std::shared_ptr<UILabel> messageLabel();

    std::string m_message;
    std::shared_ptr<UILabel> m_messageLabel;
    std::shared_ptr<NSTimer> m_timer;
};

// makeToast: of the UIView category.
std::shared_ptr<ToastView> makeToast(UIView& view, std::string message);
