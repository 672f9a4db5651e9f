#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// When each app was last unlocked, in whole seconds since 1970. Only the launch gate reads and
// writes it. Stored as 64-bit integers, so it stays right after January 2038.
namespace UnlockTimeStore {

inline const std::string path = "/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist";

std::optional<std::int64_t> lastUnlock(std::string_view bundleIdentifier);
// Both are whole-file atomic writes; a failure is not reported (the app is then challenged again).
void recordUnlock(std::string_view bundleIdentifier, double now);
void forgetAll();

}
