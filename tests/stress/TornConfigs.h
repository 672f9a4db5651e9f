#pragma once

#include "platform/foundation/PropertyList.h"

#include <string>

// The two lock-option saves that the torn-read test alternates between. Both lock the same app,
// one behind the pattern and one behind Touch ID / Face ID, with different patterns; neither
// remembers an unlock. Many other apps' entries make the file large, so that a write that is
// not atomic would be caught half done.
namespace TornConfigs {

struct Save {
    bool pattern;
    const char* memoryUnlockText;
    const char* patternText;
};

inline constexpr Save saves[2] = { { true, "0", "14789" }, { false, "", "2589" } };
inline constexpr const char* lockedApp = "com.example.notes";
// A drawing that is neither save's pattern: only a store that cannot be read would accept it.
inline constexpr const char* neitherPattern = "3";

// The store each save leaves, given that it starts from the other one.
inline PlistDictionary storeAfter(const Save& save)
{
    PlistDictionary store {
        { "AllLockOn", "yes" },
        { "CirclePassWordOn", save.pattern ? "yes" : "no" },
        { "FaceIDOn", save.pattern ? "no" : "yes" },
        { "SaveLockTime", save.memoryUnlockText },
        { "CirclePassWord", save.patternText },
        { "AppLockLanguage", PlistValue(std::int64_t { 0 }) },
        { lockedApp, true },
    };
    for (int i = 0; i < 300; ++i)
        store["com.example.filler" + std::to_string(i)] = i % 2 == 0;
    return store;
}

}
