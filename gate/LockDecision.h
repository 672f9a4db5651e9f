#pragma once

#include <string_view>

// The lock decision, apart from the scene controller that runs it, so that the benchmarks can
// measure it on its own.
namespace LockDecision {

enum class Style {
    None,
    Pattern,
    Biometric
};

// The per-app and memory-unlock test: the app has a locking entry in the settings store and
// was not unlocked within the memory-unlock time.
bool isAppLock(std::string_view bundleIdentifier);

// Which lock screen an appearing app gets now: none when the master switch is off or the app
// need not be challenged; the pattern lock before the biometric one.
Style styleFor(std::string_view bundleIdentifier);

}
