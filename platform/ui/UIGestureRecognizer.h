#pragma once

#include "platform/ui/UIView.h"

#include <functional>

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

// A recogniser watches the touches that hit its view (or a subview) and calls its action when
// its gesture is seen. Target-action is one callback here; the target is captured by it.
class UIGestureRecognizer : public NSObject {
public:
    explicit UIGestureRecognizer(std::function<void(UIGestureRecognizer&)> action = {})
        : m_action(std::move(action))
    {
    }

    UIView* view() const { return m_view; }
    UIGestureRecognizerState state() const { return m_state; }
    void attach(UIView* view) { m_view = view; }
    void setAction(std::function<void(UIGestureRecognizer&)> action) { m_action = std::move(action); }

    // Fed by the window with every touch whose hit view lies inside view().
    virtual void touchesBegan(const UITouch&) { }
    virtual void touchesMoved(const UITouch&) { }
    virtual void touchesEnded(const UITouch&) { }
    virtual void touchesCancelled(const UITouch&) { m_state = UIGestureRecognizerState::Cancelled; }

protected:
    void setState(UIGestureRecognizerState state) { m_state = state; }
    void fire()
    {
        if (m_action)
            m_action(*this);
    }

private:
    UIView* m_view { nullptr };
    std::function<void(UIGestureRecognizer&)> m_action;
    UIGestureRecognizerState m_state { UIGestureRecognizerState::Possible };
};
