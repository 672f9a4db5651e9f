#pragma once

#include "platform/ui/UIView.h"

#include <memory>

class UIViewController;

// The window: root of what is on screen. Touches enter here as a finger would produce them and
// go to the view hit at touch-down, and to the gesture recognisers on its way to the window.
class UIWindow : public UIView {
public:
    explicit UIWindow(CGRect frame);

    std::shared_ptr<UIViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<UIViewController>);

    UIEdgeInsets safeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(UIEdgeInsets insets) { m_safeAreaInsets = insets; }

    // One finger. Returns false when touch-down hit nothing.
    bool sendTouch(UITouchPhase, CGPoint windowLocation);
    // A finger that touches down and lifts at the same point.
    bool tap(CGPoint windowLocation);
    // Finger down at the first point, a move to each further point, lift at the last one.
    bool drag(const std::vector<CGPoint>& windowLocations);

protected:
    bool isWindow() const override { return true; }

private:
    std::shared_ptr<UIViewController> m_rootViewController;
    UIEdgeInsets m_safeAreaInsets;
    void feedRecognizers(UITouchPhase);
    bool aRecognizerTookTheTouch() const;

    UITouch m_touch;
    std::vector<std::weak_ptr<UIGestureRecognizer>> m_trackingRecognizers;
    // Once a recogniser has taken the touch, the view got touchesCancelled and hears no more.
    bool m_touchTakenByRecognizer { false };
};
