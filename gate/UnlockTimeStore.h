#pragma once

#include "shared/DevicePaths.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// When each app was last unlocked, in whole seconds since 1970. Only the launch gate reads and
// writes it. Stored as 64-bit integers, so it stays right after January 2038.
namespace UnlockTimeStore {

inline const std::string path = DevicePaths::unlockTimeStore;

// Nothing when the file holds no entry for the app or cannot be read for any reason: the app is
// then challenged.
std::optional<std::int64_t> lastUnlock(std::string_view bundleIdentifier);
// The moment stored for an unlock at `now`: whole seconds, truncated toward zero. A clock beyond
// the 64-bit range saturates at its ends, where a plain cast would be undefined.
std::int64_t unlockMoment(double now);
// Both are whole-file atomic writes; a failure is not reported. A failed unlock write leaves
// the app to be challenged again; a failed forgetAll still forgets: the unlocks the file keeps
// count for nothing until a later write of the store goes through.
void recordUnlock(std::string_view bundleIdentifier, double now);
void forgetAll();

}
