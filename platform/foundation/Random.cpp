/*
 * Each draw comes from the first source that is set: queued scripted values, then a seeded
 * sequence, then the system's arc4random_uniform. One mutex guards both sources, and reset clears
 * them.
 */
#include "platform/foundation/Random.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

namespace {

std::mutex g_mutex;
std::deque<std::uint32_t> g_script;
std::optional<std::uint64_t> g_seedState;

// splitmix64: small, fast and good enough to spread a seed over every draw.
std::uint64_t nextSeeded(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Rejects the few values that would make the low results likelier than the high ones.
std::uint32_t uniformSeeded(std::uint64_t& state, std::uint32_t upperBound)
{
    // limit is the largest multiple of upperBound not above UINT64_MAX. With bound 3 that is
    // UINT64_MAX itself, so only that one value is redrawn.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % upperBound);
    std::uint64_t value;
    do
        value = nextSeeded(state);
    while (value >= limit);
    return static_cast<std::uint32_t>(value % upperBound);
}

}

namespace Random {

std::uint32_t arc4random_uniform(std::uint32_t upperBound)
{
    // Bounds 0 and 1 return before the lock, so they consume no scripted value and leave the seed
    // state unchanged.
    if (upperBound < 2)
        return 0;
    std::lock_guard lock(g_mutex);
    if (!g_script.empty()) {
        std::uint32_t value = g_script.front();
        g_script.pop_front();
        return value % upperBound;
    }
    if (g_seedState)
        return uniformSeeded(*g_seedState, upperBound);
    return ::arc4random_uniform(upperBound);
}

void scriptDraws(std::vector<std::uint32_t> values)
{
    std::lock_guard lock(g_mutex);
    // Replaces any values still queued rather than appending to them.
    g_script.assign(values.begin(), values.end());
}

void setSeed(std::uint64_t seed)
{
    std::lock_guard lock(g_mutex);
    g_seedState = seed;
}

void reset()
{
    std::lock_guard lock(g_mutex);
    g_script.clear();
    g_seedState.reset();
}

}
