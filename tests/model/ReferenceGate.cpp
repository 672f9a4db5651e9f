/*
 * Implements the reference gate and the value readings it shares with the settings model. appear
 * makes an app the front app, takes the lock-configuration snapshot on its first call, and pushes
 * a pattern or biometric cover when the master switch is on and mustChallenge says the app locks.
 * draw, biometricEvaluation and pick remove the front app's top cover through unlockTop, which
 * stamps the unlock moment into times. mustChallenge reads the snapshot, so appear must have run
 * once before it. changeNotification refreshes the snapshot from the store, and each app keeps its
 * stack of covers across goHome until forgetScenes.
 */
#include "tests/model/ReferenceGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Reference {

namespace {

const Value* find(const File& file, const std::string& key)
{
    // A missing file reads the same as a missing key.
    if (!file)
        return nullptr;
    auto found = file->find(key);
    return found == file->end() ? nullptr : &found->second;
}

// The same six characters isspace accepts in the C locale.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

template <typename Integer>
Integer clamp(long double wide)
{
    // NaN reads as 0, and a value at or past a limit saturates: 5e9 as int32 gives 2147483647.
    // Everything else truncates toward zero, so -3.7 gives -3.
    if (std::isnan(wide))
        return 0;
    if (wide >= static_cast<long double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (wide <= static_cast<long double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(std::trunc(wide));
}

// Digits are added up in long double, whose 64-bit mantissa holds every 64-bit magnitude that
// matters for clamping exactly enough: beyond it the value is past every limit anyway.
template <typename Integer>
Integer leading(const Value* value)
{
    if (!value)
        return 0;
    switch (value->type) {
    case Value::Type::Integer:
        return clamp<Integer>(static_cast<long double>(value->integer));
    case Value::Type::Real:
        return clamp<Integer>(value->real);
    case Value::Type::Bool:
        return value->flag ? 1 : 0;
    case Value::Type::Other:
        return 0;
    case Value::Type::String:
        break;
    }
    const std::string& text = value->text;
    size_t i = 0;
    // Skips leading white space and one optional sign, then reads digits up to the first
    // non-digit: " -42abc" gives -42, while "abc" and "" give 0.
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    long double sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        sign = text[i++] == '-' ? -1 : 1;
    long double magnitude = 0;
    // The magnitude is capped at 1e30, well past both limits, so a long run of digits cannot grow
    // without bound; "99999999999" read as int32 clamps to 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), 1e30L);
    return clamp<Integer>(sign * magnitude);
}

}

// Only the exact string "yes" is on; a boolean true or "YES" is off.
bool isOn(const Value* value) { return value && value->type == Value::Type::String && value->text == "yes"; }

std::int32_t memoryUnlockTime(const Value* value) { return leading<std::int32_t>(value); }

std::int64_t moment(const Value* value) { return leading<std::int64_t>(value); }

bool locks(const Value* value)
{
    if (!value)
        return false;
    switch (value->type) {
    case Value::Type::Bool:
        return value->flag;
    case Value::Type::Integer:
        return value->integer != 0;
    case Value::Type::Real:
        return value->real != 0;
    case Value::Type::Other:
        return false;
    case Value::Type::String:
        break;
    }
    for (char c : value->text) {
        if (isWhiteSpace(c))
            continue;
        // Only the first non-white-space character decides: " true" and "7" lock, while "0", "no"
        // and an all-blank text do not.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

std::string storedPattern(const File& store)
{
    auto* value = find(store, "CirclePassWord");
    // A missing store, a missing key, a non-string value and an empty string all fall back to
    // noPattern.
    if (!value || value->type != Value::Type::String || value->text.empty())
        return noPattern;
    return value->text;
}

const char* name(Lock lock)
{
    switch (lock) {
    case Lock::Pattern:
        return "pattern";
    case Lock::Biometric:
        return "biometric";
    case Lock::Picture:
        return "picture";
    }
    return "?";
}

void Gate::appear(const std::string& app)
{
    m_front = app;
    // Indexing the map creates an empty stack for the app, so scenes lists every app shown even if
    // it never got a cover.
    m_covers[app];
    // The configuration is made by the first decision and reads the switches that are there.
    if (!m_snapshot) {
        // A switch missing from the store keeps its false default, and a missing SaveLockTime
        // leaves the memory time at 0.
        Snapshot snapshot;
        if (auto* value = find(store, "CirclePassWordOn"))
            snapshot.pattern = isOn(value);
        if (auto* value = find(store, "FaceIDOn"))
            snapshot.biometric = isOn(value);
        if (auto* value = find(store, "SaveLockTime"))
            snapshot.memoryTime = memoryUnlockTime(value);
        m_snapshot = snapshot;
    }
    // The master switch is read live from the store at every appearance, not from the snapshot.
    // Each appearance that passes pushes another cover, so an app shown twice while locked holds
    // two. Pattern wins when both switches are on; with neither on, a locking app gets no cover.
    if (!isOn(find(store, "AllLockOn")) || !mustChallenge(app))
        return;
    if (m_snapshot->pattern)
        m_covers[app].push_back({ Lock::Pattern, app });
    else if (m_snapshot->biometric)
        m_covers[app].push_back({ Lock::Biometric, app });
}

bool Gate::mustChallenge(const std::string& app) const
{
    // The store's own keys are no apps.
    for (auto* option : { "AllLockOn", "CirclePassWordOn", "FaceIDOn", "SaveLockTime", "CirclePassWord", "AppLockLanguage" })
        if (app == option)
            return false;
    // Needs the snapshot, which only appear creates. A key the store lacks never locks.
    auto* entry = find(store, app);
    if (!entry)
        return false;
    if (auto* unlocked = find(times, app)) {
        // Example: unlocked at 1000, now 1030, memory time 60 gives an elapsed 30, which spares
        // the app. With a memory time of 30 it does not, because the bound is strict.
        double elapsed = now - static_cast<double>(moment(unlocked));
        // Only a moment in the past spares the app; one in the future means the clock went back.
        if (elapsed >= 0 && elapsed < static_cast<double>(m_snapshot->memoryTime))
            return false;
    }
    return locks(entry);
}

void Gate::changeNotification()
{
    // Before the first appearance there is no snapshot to update, and a missing store leaves the
    // snapshot unchanged. A missing switch keeps its earlier value, while a missing SaveLockTime
    // resets the memory time to 0.
    if (!m_snapshot || !store)
        return;
    if (auto* value = find(store, "CirclePassWordOn"))
        m_snapshot->pattern = isOn(value);
    if (auto* value = find(store, "FaceIDOn"))
        m_snapshot->biometric = isOn(value);
    m_snapshot->memoryTime = memoryUnlockTime(find(store, "SaveLockTime"));
}

// Replaces the unlock times with an empty dictionary, not nullopt, so every memory unlock is
// forgotten.
void Gate::deviceLock() { times = Dictionary {}; }

Gate::Cover* Gate::top()
{
    // Null when no app is in front or the front app's stack is empty.
    if (!m_front || m_covers[*m_front].empty())
        return nullptr;
    return &m_covers[*m_front].back();
}

void Gate::unlockTop()
{
    // Callers reach this only after finding a top cover. The app the cover records, which can
    // differ from the front app, gets the moment truncated to whole seconds, and a missing times
    // file starts as an empty dictionary.
    std::string unlocks = top()->unlocks;
    m_covers[*m_front].pop_back();
    Dictionary updated = times.value_or(Dictionary {});
    updated[unlocks] = Value::number(static_cast<std::int64_t>(std::trunc(now)));
    times = std::move(updated);
}

bool Gate::draw(const std::string& pattern)
{
    // Refused without a pattern cover on top, with an empty drawing, or while the store cannot be
    // read.
    if (topOfFront() != Lock::Pattern || pattern.empty() || storeRefused)
        return false;
    // The stored pattern is read afresh at every drawing.
    std::string stored = storedPattern(store);
    // While no pattern is stored the reading is noPattern, and then any non-empty drawing unlocks.
    if (pattern != stored && stored != noPattern)
        return false;
    unlockTop();
    return true;
}

bool Gate::biometricEvaluation(bool passed)
{
    // A failed evaluation leaves the cover in place.
    if (topOfFront() != Lock::Biometric || !passed)
        return false;
    unlockTop();
    return true;
}

bool Gate::pick(int picture)
{
    auto* cover = top();
    if (!cover || cover->kind != Lock::Picture)
        return false;
    auto& marked = cover->marked;
    // Tapping a marked tile unmarks it and never unlocks.
    if (auto found = std::find(marked.begin(), marked.end(), picture); found != marked.end()) {
        marked.erase(found);
        return false;
    }
    marked.push_back(picture);
    // Fewer than three marks waits for more taps. Example: taps 3, 1, 2 sort to 1, 2, 3 and
    // unlock; taps 1, 2, 5 clear every mark.
    if (marked.size() < 3)
        return false;
    // Right exactly when the three marked tiles show pictures 1, 2 and 3, in any order; a wrong
    // pick unmarks everything.
    std::vector<int> sorted = marked;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != std::vector<int> { 1, 2, 3 }) {
        marked.clear();
        return false;
    }
    unlockTop();
    return true;
}

void Gate::retry()
{
    if (auto* cover = top(); cover && cover->kind == Lock::Picture)
        cover->marked.clear();
}

void Gate::showPictureLock(const std::string& bundleIdentifier)
{
    // With no front app the request is dropped. The bundle identifier can name an app other than
    // the front one, and the unlock is then stamped under that name.
    if (m_front)
        m_covers[*m_front].push_back({ Lock::Picture, bundleIdentifier });
}

std::vector<Lock> Gate::covers(const std::string& app) const
{
    std::vector<Lock> kinds;
    // Uses find, so asking about an app never shown gives an empty list and adds no stack.
    if (auto found = m_covers.find(app); found != m_covers.end())
        for (auto& cover : found->second)
            kinds.push_back(cover.kind);
    return kinds;
}

std::optional<Lock> Gate::topOfFront() const
{
    if (!m_front)
        return std::nullopt;
    auto stack = covers(*m_front);
    if (stack.empty())
        return std::nullopt;
    return stack.back();
}

std::vector<std::string> Gate::scenes() const
{
    std::vector<std::string> apps;
    // std::map iterates keys in order, which gives the name order.
    for (auto& [app, stack] : m_covers)
        apps.push_back(app);
    return apps;
}

void Gate::forgetScenes()
{
    // Covers and the front app go, while store, times and the snapshot stay.
    m_covers.clear();
    m_front.reset();
}

}
