/*
 * Turns touches and a one-shot run-loop timer into a long press. touchesBegan records where the
 * finger landed and arms a timer for minimumPressDuration; when it fires, a recogniser still
 * Possible moves to Began. Wandering past allowableMovement before then fails the press, moving
 * after it reports Changed, and lifting ends an active press or fails a pending one. Reset, a new
 * touch, lifting, cancelling and destruction all cancel the timer first.
 */
#include "platform/ui/UILongPressGestureRecognizer.h"

#include "platform/foundation/Clock.h"

#include <cmath>

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { cancelTimer(); }

void UILongPressGestureRecognizer::cancelTimer()
{
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
    // Zero marks that no timer is armed.
    m_timer = 0;
}

void UILongPressGestureRecognizer::reset()
{
    cancelTimer();
    UIGestureRecognizer::reset();
}

void UILongPressGestureRecognizer::simulatePress()
{
    // Clears any armed timer and the base state before the two transitions.
    reset();
    transition(UIGestureRecognizerState::Began);
    // Ends only if Began took hold.
    if (state() == UIGestureRecognizerState::Began)
        transition(UIGestureRecognizerState::Ended);
}

void UILongPressGestureRecognizer::pressHeld()
{
    // The timer has already fired and is gone, so its id is forgotten before anything could try to
    // cancel it.
    m_timer = 0;
    // Only a press still Possible begins; a press that already failed or ended ignores the late
    // timer.
    if (state() == UIGestureRecognizerState::Possible)
        transition(UIGestureRecognizerState::Began);
}

void UILongPressGestureRecognizer::touchesBegan(const UITouch& touch)
{
    UIGestureRecognizer::touchesBegan(touch);
    m_start = touch.windowLocation;
    // A new touch replaces any earlier timer.
    cancelTimer();
    // The timer may outlive the recogniser's owner: it holds the recogniser weakly.
    std::weak_ptr<NSObject> weak = weak_from_this();
    m_timer = RunLoop::main().addTimer(Clock::now() + m_minimumPressDuration, [weak] {
        if (auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock()))
            self->pressHeld();
    });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouch& touch)
{
    UIGestureRecognizer::touchesMoved(touch);
    // Measured from the landing point in window coordinates. Example: a move of (6, 8) is exactly
    // 10 points, which does not exceed the default allowance.
    bool wandered = std::hypot(touch.windowLocation.x - m_start.x, touch.windowLocation.y - m_start.y) > m_allowableMovement;
    switch (state()) {
    case UIGestureRecognizerState::Possible:
        if (wandered) {
            cancelTimer();
            // Wandering before the timer fires fails the press, so it never begins.
            setState(UIGestureRecognizerState::Failed);
        }
        break;
    case UIGestureRecognizerState::Began:
    case UIGestureRecognizerState::Changed:
        // Once the press has begun, any move reports Changed, however far.
        transition(UIGestureRecognizerState::Changed);
        break;
    default: break;
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouch& touch)
{
    UIGestureRecognizer::touchesEnded(touch);
    // Lifting before the timer fires fails the press.
    cancelTimer();
    if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed)
        transition(UIGestureRecognizerState::Ended);
    else if (state() == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouch& touch)
{
    cancelTimer();
    // The state is read before the base handler runs, so fire() is called only for a press that
    // had begun.
    bool wasActive = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
    UIGestureRecognizer::touchesCancelled(touch);
    if (wasActive)
        fire();
}
