#pragma once

#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Runtime.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// Calls a callback that may take its holder off the screen, and with it the callback itself: the
// holder stays alive and the callback is a copy until the call has returned. An empty callback
// is not called.
template <class Callback, class... Arguments>
void callProtected(NSObject& holder, const Callback& callback, Arguments&&... arguments)
{
    auto keepAlive = holder.weak_from_this().lock();
    auto copy = callback;
    if (copy)
        copy(std::forward<Arguments>(arguments)...);
}

// The log line of a failure that guarded work caught: "Quillmoor: WHAT[ SUBJECT] failed: REASON".
// Logging may itself run out of memory; then the line is lost, never the process.
inline void logCaughtFailure(std::string_view what, const char* reason, std::string_view subject = {}) noexcept
{
    try {
        std::string line = "Quillmoor: " + std::string(what);
        if (!subject.empty())
            line.append(" ").append(subject);
        NSLog(line + " failed: " + reason);
    } catch (...) {
    }
}

// Runs what the platform calls in this deliverable on its own (a hook, an added operation, a
// touch, a button, a timer, the change notification, a table's question): no failure of ours,
// memory running out included, may unwind into the home screen or the Settings app. A failure
// is logged; guardedOr answers `fallback` then.
template <class Work>
void guarded(std::string_view what, Work&& work) noexcept
{
    try {
        work();
    } catch (const std::exception& error) {
        logCaughtFailure(what, error.what());
    } catch (...) {
        logCaughtFailure(what, "an unknown failure");
    }
}

template <class Result, class Work>
Result guardedOr(Result fallback, std::string_view what, Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::exception& error) {
        logCaughtFailure(what, error.what());
    } catch (...) {
        logCaughtFailure(what, "an unknown failure");
    }
    return fallback;
}
