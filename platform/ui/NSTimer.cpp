#include "platform/ui/NSTimer.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block)
{
    auto timer = std::make_shared<NSTimer>(seconds, repeats, std::move(block));
    timer->schedule();
    return timer;
}

NSTimer::NSTimer(double seconds, bool repeats, Block block)
    // Foundation takes a non-positive interval as 0.1 ms; a repeating timer must move on.
    : m_interval(std::isfinite(seconds) && seconds > 0 ? seconds : 0.0001)
    , m_repeats(repeats)
    , m_block(std::move(block))
{
}

NSTimer::~NSTimer()
{
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
}

void NSTimer::schedule()
{
    m_fireDate = Clock::now() + m_interval;
    // The run loop owns a scheduled timer, as Foundation's does, until it fires or is invalidated.
    auto self = std::static_pointer_cast<NSTimer>(shared_from_this());
    m_timer = RunLoop::main().addTimer(m_fireDate, [self] {
        self->m_timer = 0;
        self->fire();
        if (self->m_valid && self->m_repeats)
            self->schedule();
    });
}

void NSTimer::invalidate()
{
    m_valid = false;
    m_block = nullptr;
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
    m_timer = 0;
}

void NSTimer::fire()
{
    if (!m_valid)
        return;
    // Keep the block (and what it captured) alive while it runs: it may invalidate the timer.
    auto block = m_block;
    if (!m_repeats) {
        m_valid = false;
        m_block = nullptr;
        if (m_timer)
            RunLoop::main().cancelTimer(m_timer);
        m_timer = 0;
    }
    if (block)
        block(*this);
}
