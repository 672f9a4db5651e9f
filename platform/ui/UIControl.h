#pragma once

#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <vector>

// Bit sets, as UIKit has them.
enum class UIControlEvents : unsigned {
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllEvents = 0xFFFFFFFFu,
};
constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) { return UIControlEvents(unsigned(a) | unsigned(b)); }
constexpr bool operator&(UIControlEvents a, UIControlEvents b) { return (unsigned(a) & unsigned(b)) != 0; }

enum class UIControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};
constexpr UIControlState operator|(UIControlState a, UIControlState b) { return UIControlState(unsigned(a) | unsigned(b)); }
constexpr bool operator&(UIControlState a, UIControlState b) { return (unsigned(a) & unsigned(b)) != 0; }

// A view that turns touches into events (touch-up-inside, value-changed) and sends them to the
// actions registered for them. A target is held unretained, as UIKit does: a target must
// outlive its registration or remove it.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender)>;

    UIControl() = default;
    explicit UIControl(CGRect frame);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    bool isSelected() const { return m_selected; }
    void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    UIControlState state() const;
    bool isTracking() const { return m_tracking; }

    // An action for the events, tied to a target so that removeTarget can drop it.
    void addTarget(const NSObject* target, Action, UIControlEvents);
    // addTarget:action:forControlEvents: with a method of the target, with or without the sender.
    template <class T> void addTarget(T* target, void (T::*action)(), UIControlEvents events)
    {
        addTarget(
            target, [target, action](UIControl&) { (target->*action)(); }, events);
    }
    template <class T, class S> void addTarget(T* target, void (T::*action)(S*), UIControlEvents events)
    {
        addTarget(
            target, [target, action](UIControl& sender) { (target->*action)(dynamic_cast<S*>(&sender)); }, events);
    }
    // An action without a target (a block handler).
    void addAction(Action action, UIControlEvents events) { addTarget(nullptr, std::move(action), events); }
    // Removes the target's actions for those events; a null target removes every action for them.
    void removeTarget(const NSObject* target, UIControlEvents = UIControlEvents::AllEvents);
    bool hasActionsForEvents(UIControlEvents) const;

    // Calls every action registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(UIControlEvents);

    std::shared_ptr<UIView> hitTest(CGPoint, const UIEvent*) override;

    void touchesBegan(const UITouchSet&, const UIEvent*) override;
    void touchesMoved(const UITouchSet&, const UIEvent*) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override;

protected:
    // Called when enabled, selected or highlighted changed, so a subclass can restyle.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct Registration {
        const NSObject* target;
        Action action;
        UIControlEvents events;
    };
    bool touchIsInside(const UITouchSet&) const;

    std::vector<Registration> m_actions;
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
};
