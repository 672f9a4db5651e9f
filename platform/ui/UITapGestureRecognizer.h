#pragma once

#include "platform/ui/UIGestureRecognizer.h"

// Recognised when the finger lifts near where it touched down (one tap).
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;

    // How far the finger may wander before the touch stops being a tap.
    static constexpr double allowableMovement = 10;

    void touchesBegan(const UITouch&) override;
    void touchesMoved(const UITouch&) override;
    void touchesEnded(const UITouch&) override;

private:
    CGPoint m_start;
};
