#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIGestureRecognizer.h"

// Began once the finger has stayed down, without wandering, for minimumPressDuration on the
// platform clock; Changed while it moves after that; Ended when it lifts.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UILongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

    // A whole press as a user makes it, without waiting: Began, then Ended. For hosts that
    // are told "a long press on this picture".
    void simulatePress();

    void touchesBegan(const UITouch&) override;
    void touchesMoved(const UITouch&) override;
    void touchesEnded(const UITouch&) override;
    void touchesCancelled(const UITouch&) override;
    void reset() override;

private:
    void cancelTimer();
    void pressHeld();

    double m_minimumPressDuration { 0.5 };
    double m_allowableMovement { 10 };
    CGPoint m_start;
    RunLoop::TimerID m_timer { 0 };
};
