#pragma once

#include "platform/ui/UIView.h"

#include <functional>

enum class UIGestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
    Recognized = Ended
};

// A recogniser watches the touches that hit its view (or a subview) and calls its action when
// its gesture is seen. Target-action is one callback here; the target is held unretained, as
// UIKit does.
class UIGestureRecognizer : public NSObject {
public:
    using Action = std::function<void(UIGestureRecognizer&)>;

    explicit UIGestureRecognizer(Action action = {})
        : m_action(std::move(action))
    {
    }
    // initWithTarget:action: with a method that takes the recogniser (tapImageView:).
    template <class T, class R> UIGestureRecognizer(T* target, void (T::*action)(R*))
        : m_action([target, action](UIGestureRecognizer& sender) { (target->*action)(dynamic_cast<R*>(&sender)); })
    {
    }
    template <class T> UIGestureRecognizer(T* target, void (T::*action)())
        : m_action([target, action](UIGestureRecognizer&) { (target->*action)(); })
    {
    }

    UIView* view() const { return m_view; }
    UIGestureRecognizerState state() const { return m_state; }
    void attach(UIView* view) { m_view = view; }
    void setAction(Action action) { m_action = std::move(action); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Where the touch is, in the given view's coordinates (window coordinates for nullptr).
    CGPoint locationInView(const UIView*) const;

    // The delegate's gestureRecognizerShouldBegin:; when it answers false the gesture fails.
    std::function<bool(UIGestureRecognizer&)> shouldBegin;

    // Fed by the window with every touch whose hit view lies inside view(). Subclasses call
    // the base so that the touch location is kept.
    virtual void touchesBegan(const UITouch& touch) { m_location = touch.windowLocation; }
    virtual void touchesMoved(const UITouch& touch) { m_location = touch.windowLocation; }
    virtual void touchesEnded(const UITouch& touch) { m_location = touch.windowLocation; }
    virtual void touchesCancelled(const UITouch&) { m_state = UIGestureRecognizerState::Cancelled; }
    // Back to Possible, before a new touch sequence.
    virtual void reset() { m_state = UIGestureRecognizerState::Possible; }

protected:
    void setState(UIGestureRecognizerState state) { m_state = state; }
    // Moves to the state and calls the action, unless the delegate forbids the gesture.
    void transition(UIGestureRecognizerState state)
    {
        if (state == UIGestureRecognizerState::Began || (state == UIGestureRecognizerState::Ended && m_state == UIGestureRecognizerState::Possible)) {
            if (shouldBegin && !shouldBegin(*this)) {
                m_state = UIGestureRecognizerState::Failed;
                return;
            }
        }
        m_state = state;
        fire();
    }
    void fire()
    {
        if (m_action)
            m_action(*this);
    }
    CGPoint touchLocation() const { return m_location; }

private:
    UIView* m_view { nullptr };
    Action m_action;
    CGPoint m_location;
    UIGestureRecognizerState m_state { UIGestureRecognizerState::Possible };
    bool m_enabled { true };
};
