#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Runtime.h"

#include <functional>
#include <memory>

// A timer on the main run loop and the platform clock. The run loop keeps a scheduled timer
// alive until it has fired (one-shot) or is invalidated, as Foundation does.
class NSTimer : public NSObject {
public:
    using Block = std::function<void(NSTimer&)>;

    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double seconds, bool repeats, Block);
    // scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:. Unlike Foundation the
    // target is held weakly, so that a view and the timer it keeps never keep each other alive.
    template <class T> static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double seconds, T* target, void (T::*action)(), bool repeats)
    {
        // A target that no shared_ptr owns cannot be watched; it is called as it is.
        std::weak_ptr<NSObject> weak = target->weak_from_this();
        bool watched = !weak.expired();
        return scheduledTimerWithTimeInterval(seconds, repeats, [weak, watched, target, action](NSTimer&) {
            auto strong = weak.lock();
            if (watched && !strong)
                return;
            (target->*action)();
        });
    }

    NSTimer(double seconds, bool repeats, Block);
    ~NSTimer() override;

    void invalidate();
    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    double fireDate() const { return m_fireDate; }
    // Calls the block now; a one-shot timer is then invalid.
    void fire();

private:
    void schedule();

    double m_interval { 0 };
    double m_fireDate { 0 };
    bool m_repeats { false };
    bool m_valid { true };
    Block m_block;
    RunLoop::TimerID m_timer { 0 };
};
