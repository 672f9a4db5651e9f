#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The main run loop of a process: file descriptors it watches, timers on the platform clock,
// and the main queue that other threads hand work to. Everything it calls runs on the main
// thread.
class RunLoop {
public:
    static RunLoop& main();

    // Watches fd for input. Sources of a higher priority are served first, so that what was
    // already waiting (a notification) is handled before what arrives with it (the next command).
    void addSource(int fd, int priority, std::function<void()> onReadable);
    void removeSource(int fd);

    // Called each time the loop is about to serve what became ready (input, a wake-up), before
    // any of it: as an observer of a run loop's before-sources stage. Not from inside an observer.
    void addObserver(std::function<void()> beforeSources);

    using TimerID = std::uint64_t;
    TimerID addTimer(double fireDate, std::function<void()> action);
    void cancelTimer(TimerID);

    // dispatch_async(dispatch_get_main_queue(), ...): safe from any thread.
    void dispatchAsync(std::function<void()> work);

    // Work running on another thread that will hand something to the main queue: the loop is
    // not idle until it has ended.
    void beginBackgroundWork();
    void endBackgroundWork();

    // Serves the main queue, due timers and ready sources above priority 0 without waiting for
    // input, until nothing is left to do and no background work is running. Sources of priority
    // 0 (commands) wait for the next round, so a handler may call this safely.
    void runUntilIdle();
    // Waits for input (or a due timer under the real clock) and serves one round.
    void runOnce();
    // Fires, in date order, every timer due at or before the clock's current time.
    void fireDueTimers();
    // Counts what the loop has run on its own (timers, main-queue work, sources above priority
    // 0): a screen shown live is drawn again only when this moved or a command came.
    std::uint64_t activity() const { return m_activity; }

private:
    RunLoop();
    ~RunLoop();
    void drainMainQueue();
    bool serveReadySources(int timeoutMilliseconds, int minimumPriority);

    struct Source {
        int fd;
        int priority;
        std::function<void()> onReadable;
    };
    std::vector<Source> m_sources;
    std::vector<std::function<void()>> m_observers;
    std::multimap<double, std::pair<TimerID, std::function<void()>>> m_timers;
    TimerID m_nextTimer { 1 };
    std::uint64_t m_activity { 0 };

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    int m_backgroundWork { 0 };
    int m_wakeRead { -1 };
    int m_wakeWrite { -1 };
};
