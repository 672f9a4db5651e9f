/*
 * Recognises a tap. touchesBegan records where the finger landed; moving or lifting more than
 * allowableMovement points from there fails the gesture, and lifting within that distance
 * recognises it.
 */
#include "platform/ui/UITapGestureRecognizer.h"

#include <cmath>

void UITapGestureRecognizer::touchesBegan(const UITouch& touch)
{
    UIGestureRecognizer::touchesBegan(touch);
    m_start = touch.windowLocation;
}

void UITapGestureRecognizer::touchesMoved(const UITouch& touch)
{
    UIGestureRecognizer::touchesMoved(touch);
    if (state() != UIGestureRecognizerState::Possible)
        return;
    // Straight-line distance: a move of (6, 8) is exactly 10 and still a tap, while (7, 8) is
    // about 10.6 and fails.
    if (std::hypot(touch.windowLocation.x - m_start.x, touch.windowLocation.y - m_start.y) > allowableMovement)
        setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouch& touch)
{
    UIGestureRecognizer::touchesEnded(touch);
    if (state() != UIGestureRecognizerState::Possible)
        return;
    if (std::hypot(touch.windowLocation.x - m_start.x, touch.windowLocation.y - m_start.y) > allowableMovement) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    transition(UIGestureRecognizerState::Recognized);
}
