/*
 * Runs everything on one thread in rounds. poll waits on the watched descriptors and on a
 * self-pipe that other threads write to after queueing work. Then the observers run, the pipe is
 * emptied and at most one ready source is served, with main-queue work and due timers run around
 * it. Only the queue and the background-work count are shared across threads, behind the mutex.
 * runUntilIdle repeats rounds without blocking and without serving priority 0, while runOnce does
 * one round that may block.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <unistd.h>

RunLoop& RunLoop::main()
{
    // Built on the first call and destroyed at exit; the constructor is private, so this is the
    // only instance.
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

RunLoop::~RunLoop()
{
    // A timer still pending at exit may own what it calls, and dropping that can reach back
    // here to cancel the timer: take the timers out of the loop before they go.
    auto timers = std::move(m_timers);
    m_timers.clear();
    timers.clear();
}

void RunLoop::addSource(int fd, int priority, std::function<void()> onReadable)
{
    removeSource(fd);
    m_sources.push_back({ fd, priority, std::move(onReadable) });
    // The sort is stable, so sources of equal priority keep the order they were added in.
    std::stable_sort(m_sources.begin(), m_sources.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
}

void RunLoop::removeSource(int fd)
{
    std::erase_if(m_sources, [fd](auto& source) { return source.fd == fd; });
}

void RunLoop::addObserver(std::function<void()> beforeSources) { m_observers.push_back(std::move(beforeSources)); }

RunLoop::TimerID RunLoop::addTimer(double fireDate, std::function<void()> action)
{
    TimerID id = m_nextTimer++;
    // Keyed by date, so begin() is the earliest timer; timers with equal dates fire in the order
    // they were added.
    m_timers.emplace(fireDate, std::make_pair(id, std::move(action)));
    return id;
}

void RunLoop::cancelTimer(TimerID id)
{
    std::erase_if(m_timers, [id](auto& entry) { return entry.second.first == id; });
}

void RunLoop::dispatchAsync(std::function<void()> work)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(work));
    }
    char byte = 1;
    [[maybe_unused]] auto written = ::write(m_wakeWrite, &byte, 1);
}

void RunLoop::beginBackgroundWork()
{
    std::lock_guard lock(m_queueMutex);
    ++m_backgroundWork;
}

void RunLoop::endBackgroundWork()
{
    {
        std::lock_guard lock(m_queueMutex);
        --m_backgroundWork;
    }
    char byte = 1;
    [[maybe_unused]] auto written = ::write(m_wakeWrite, &byte, 1);
}

void RunLoop::drainMainQueue()
{
    for (;;) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_queueMutex);
            // Swapped out under the lock so the work runs unlocked and may dispatch more; the loop
            // repeats until a swap finds nothing.
            batch.swap(m_queue);
        }
        if (batch.empty())
            return;
        m_activity += batch.size();
        for (auto& work : batch)
            work();
    }
}

bool RunLoop::serveReadySources(int timeoutMilliseconds, int minimumPriority)
{
    std::vector<pollfd> fds;
    fds.push_back({ m_wakeRead, POLLIN, 0 });
    for (auto& source : m_sources)
        if (source.priority >= minimumPriority)
            fds.push_back({ source.fd, POLLIN, 0 });
    int ready = ::poll(fds.data(), fds.size(), timeoutMilliseconds);
    if (ready <= 0)
        return false;
    for (auto& observer : m_observers)
        observer();
    if (fds[0].revents) {
        char buffer[64];
        while (::read(m_wakeRead, buffer, sizeof buffer) > 0) { }
    }
    // Serve one source per round, the most urgent first: its handler may change the list.
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        int fd = fds[i].fd;
        auto it = std::find_if(m_sources.begin(), m_sources.end(), [fd](auto& s) { return s.fd == fd; });
        if (it == m_sources.end())
            continue;
        // Copied because the handler may add or remove sources and invalidate the iterator.
        auto handler = it->onReadable;
        if (it->priority > 0)
            ++m_activity;
        handler();
        return true;
    }
    return fds[0].revents != 0;
}

void RunLoop::fireDueTimers()
{
    for (;;) {
        auto it = m_timers.begin();
        if (it == m_timers.end() || it->first > Clock::now())
            return;
        // Taken out and erased before it runs, so an action that adds or cancels timers does not
        // disturb this loop over them.
        auto action = std::move(it->second.second);
        m_timers.erase(it);
        ++m_activity;
        action();
        drainMainQueue();
    }
}

void RunLoop::runUntilIdle()
{
    for (;;) {
        drainMainQueue();
        fireDueTimers();
        int backgroundWork;
        {
            std::lock_guard lock(m_queueMutex);
            backgroundWork = m_backgroundWork + static_cast<int>(m_queue.size());
        }
        // Waits up to 50 ms while background or queued work is pending, otherwise only polls.
        // Minimum priority 1 leaves priority-0 commands for the next round.
        bool served = serveReadySources(backgroundWork > 0 ? 50 : 0, 1);
        if (!served && backgroundWork == 0) {
            std::lock_guard lock(m_queueMutex);
            // Checked again under the lock, because work may have been queued since the count was
            // read.
            if (m_queue.empty() && m_backgroundWork == 0)
                return;
        }
    }
}

void RunLoop::runOnce()
{
    int timeout = -1;
    // Sleeps until the earliest timer: one due in 0.25 s gives 250 ms and an overdue one gives 0.
    // Under the virtual clock it waits for input only.
    if (!Clock::isVirtual() && !m_timers.empty())
        timeout = std::max(0, static_cast<int>((m_timers.begin()->first - Clock::now()) * 1000));
    serveReadySources(timeout, std::numeric_limits<int>::min());
    drainMainQueue();
    fireDueTimers();
}
