#pragma once

#include "platform/foundation/NSDictionary.h"
#include "shared/DevicePaths.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The settings store: the one file through which the settings bundle tells the launch gate
// what to lock and how, its keys, and the readings both sides rely on.
namespace SettingsStore {

inline const std::string path = DevicePaths::settingsStore;
inline constexpr const char* changeNotification = "com.apple.Quillmoor";

inline constexpr const char* allLockOnKey = "AllLockOn";
inline constexpr const char* circlePassWordOnKey = "CirclePassWordOn";
inline constexpr const char* faceIDOnKey = "FaceIDOn";
inline constexpr const char* saveLockTimeKey = "SaveLockTime";
inline constexpr const char* circlePassWordKey = "CirclePassWord";
inline constexpr const char* appLockLanguageKey = "AppLockLanguage";

// Every key the store keeps for itself. Per-app entries share the key space with them, so an
// app whose bundle identifier is one of these is no app to the store: the app picker never
// lists or writes it and the gate never locks it, so one switch cannot erase the pattern or
// turn the lock off.
inline constexpr std::array<std::string_view, 6> reservedKeys = { allLockOnKey, circlePassWordOnKey, faceIDOnKey, saveLockTimeKey,
    circlePassWordKey, appLockLanguageKey };
bool isReservedKey(std::string_view key);

// The whole file as it is now; nullptr when it is missing, unreadable or malformed.
std::shared_ptr<const PlistDictionary> load();
// Any store file read that way. A file that exists but is turned away (not a regular file, over
// a limit, malformed) logs one line each time it is met anew:
// "Quillmoor: refused PATH: REASON".
std::shared_ptr<const PlistDictionary> loadFile(std::string_view path);
// The settings store read the same way, with the reason when the file exists but was turned
// away: for a reader that must tell a missing store (a state) from one it cannot read.
NSDictionary::Reading read();

// The one writer of the store: reads it as it is now (a missing or unreadable file as empty),
// lets `change` edit it, and writes the whole dictionary atomically, so that an edit keeps every
// key it does not touch. `change` returns false when there is nothing to write. False only when
// a write was needed and did not reach the file.
bool update(const std::function<bool(PlistDictionary&)>& change);

// The value under a key, or nullptr (no dictionary, or no such key).
const PlistValue* valueForKey(const PlistDictionary*, std::string_view key);

// A switch is on only when its value is exactly the string "yes".
bool isYes(const PlistValue*);

// The leading decimal integer of a text: leading white space skipped, an optional sign, digits
// up to the first non-digit; no digits read as 0. A number reads as its whole part. Saturates
// at the limits instead of overflowing.
std::int64_t leadingInteger64(const PlistValue*);
std::int32_t leadingInteger(const PlistValue*);

// A per-app entry's truth value: a boolean as it is, a number when non-zero, a string when,
// after leading white space, it begins with Y, y, T, t or a digit 1 to 9.
bool truthValue(const PlistValue*);

}
