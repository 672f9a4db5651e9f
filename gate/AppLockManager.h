#pragma once

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>

// The launch gate's view of the settings store. The style switches and the memory-unlock time
// are a snapshot, refreshed when the lock options are saved (the change notification); the
// master switch and the pattern are read from the file afresh at every request.
class AppLockManager {
public:
    // Created on first call, exactly once, whichever thread asks.
    static AppLockManager& shareInstance();

    bool isAllLockOn() const;
    // The master switch as a settings store already read says it.
    static bool isAllLockOn(const PlistDictionary* store);
    // The stored pattern text, or "7777" when none is stored.
    std::string circlePassWord() const;
    // The pattern a drawing over a locked app is checked against: the stored one, or "7777" when
    // the store holds none or is missing; nothing when the store exists but cannot be read whole
    // (a planted FIFO, a refused or cut-short file, a read error, no memory), so that such a file
    // never lets any drawing through. Each version of such a file is logged once.
    std::optional<std::string> circlePassWordForDrawing();

    bool isCircleOn() const { return m_isCircleOn; }
    void setIsCircleOn(bool on) { m_isCircleOn = on; }
    bool isFaceIDOn() const { return m_isFaceIDOn; }
    void setIsFaceIDOn(bool on) { m_isFaceIDOn = on; }
    std::int32_t saveLockTime() const { return m_saveLockTime; }
    void setSaveLockTime(std::int32_t seconds) { m_saveLockTime = seconds; }

    // Re-reads the snapshot after a save; a file that cannot be read changes nothing. The notify
    // center also calls it when it had to make the channel again, for the saves it missed.
    void reloadPreferences();

    static constexpr const char* noPatternSentinel = "7777";

private:
    AppLockManager();
    static std::string circlePassWord(const PlistDictionary* store);

    // The version of the store whose refusal of a drawing was logged last; a read that failed
    // outright (no memory) has no identity and counts as one version.
    std::optional<std::pair<FileIdentity, std::string>> m_refusedStore;

    bool m_isCircleOn { false };
    bool m_isFaceIDOn { false };
    std::int32_t m_saveLockTime { 0 };
};
