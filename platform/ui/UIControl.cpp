/*
 * Keeps enabled, selected and highlighted flags, folds them into a state bit set, and turns a
 * touch sequence into control events. Touch-down starts tracking and highlights the control; each
 * move re-highlights according to whether the first touch is inside the bounds. End or cancel
 * stops tracking and sends up-inside, up-outside or cancel. Registrations pair an optional target
 * with an action and an event mask, and sending calls the matching actions in registration order.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

void UIControl::setEnabled(bool enabled)
{
    // Setting the same value does nothing, so stateDidChange and its redisplay run only on a real
    // change.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void UIControl::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

UIControlState UIControl::state() const
{
    auto state = UIControlState::Normal;
    if (m_highlighted)
        state = state | UIControlState::Highlighted;
    if (!m_enabled)
        state = state | UIControlState::Disabled;
    if (m_selected)
        state = state | UIControlState::Selected;
    return state;
}

void UIControl::addTarget(const NSObject* target, Action action, UIControlEvents events)
{
    if (!action)
        return;
    m_actions.push_back({ target, std::move(action), events });
}

void UIControl::removeTarget(const NSObject* target, UIControlEvents events)
{
    // Only the given event bits are cleared from each matching registration, and one left with no
    // bits is dropped. Example: a target registered for TouchDown|TouchUpInside and removed for
    // TouchDown keeps its TouchUpInside action.
    for (auto& registration : m_actions)
        if (!target || registration.target == target)
            registration.events = UIControlEvents(unsigned(registration.events) & ~unsigned(events));
    std::erase_if(m_actions, [](auto& registration) { return unsigned(registration.events) == 0; });
}

bool UIControl::hasActionsForEvents(UIControlEvents events) const
{
    return std::any_of(m_actions.begin(), m_actions.end(), [events](auto& r) { return r.events & events; });
}

void UIControl::sendActionsForControlEvents(UIControlEvents events)
{
    // An action may remove the control or change its actions: call a copy, keep the control alive.
    auto keepAlive = weak_from_this().lock();
    std::vector<Action> toCall;
    for (auto& registration : m_actions)
        if (registration.events & events)
            toCall.push_back(registration.action);
    for (auto& action : toCall)
        action(*this);
}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint point, const UIEvent* event)
{
    // A disabled control lets touches through to what lies behind it.
    if (!m_enabled)
        return nullptr;
    return UIView::hitTest(point, event);
}

bool UIControl::touchIsInside(const UITouchSet& touches) const
{
    if (touches.empty())
        return false;
    // Only the first touch counts, converted into this control's coordinates.
    return bounds().contains(touches.front()->locationInView(this));
}

void UIControl::touchesBegan(const UITouchSet&, const UIEvent*)
{
    // A disabled control never starts tracking, so the moves, ends and cancels that follow are
    // ignored.
    if (!m_enabled)
        return;
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEvents::TouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent*)
{
    if (!m_tracking)
        return;
    bool inside = touchIsInside(touches);
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? UIControlEvents::TouchDragInside : UIControlEvents::TouchDragOutside);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent*)
{
    if (!m_tracking)
        return;
    // Tracking and highlight are cleared before the actions run, so a handler already sees the
    // gesture as finished.
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(touchIsInside(touches) ? UIControlEvents::TouchUpInside : UIControlEvents::TouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent*)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEvents::TouchCancel);
}
