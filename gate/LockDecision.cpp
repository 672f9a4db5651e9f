#include "gate/LockDecision.h"

#include "gate/AppLockManager.h"
#include "gate/UnlockTimeStore.h"
#include "platform/foundation/Clock.h"
#include "shared/SettingsStore.h"

namespace LockDecision {

namespace {

// The per-app and memory-unlock test against a settings store already read.
bool isAppLock(const PlistDictionary* store, std::string_view bundleIdentifier)
{
    // An option of the store is no app's entry; an entry that does not lock never needs the
    // unlock-time store.
    if (SettingsStore::isReservedKey(bundleIdentifier))
        return false;
    if (!SettingsStore::truthValue(SettingsStore::valueForKey(store, bundleIdentifier)))
        return false;
    if (auto unlocked = UnlockTimeStore::lastUnlock(bundleIdentifier)) {
        double elapsed = Clock::now() - static_cast<double>(*unlocked);
        // A moment in the future means the clock was set back: that spares nothing.
        if (elapsed >= 0 && elapsed < static_cast<double>(AppLockManager::shareInstance().saveLockTime()))
            return false;
    }
    return true;
}

}

bool isAppLock(std::string_view bundleIdentifier)
{
    return isAppLock(SettingsStore::load().get(), bundleIdentifier);
}

Style styleFor(std::string_view bundleIdentifier)
{
    auto& manager = AppLockManager::shareInstance();
    // One reading of the settings store serves the whole decision: the master switch and the
    // app's entry come from the file as it is at this moment.
    auto store = SettingsStore::load();
    if (!AppLockManager::isAllLockOn(store.get()) || !isAppLock(store.get(), bundleIdentifier))
        return Style::None;
    if (manager.isCircleOn())
        return Style::Pattern;
    return manager.isFaceIDOn() ? Style::Biometric : Style::None;
}

}
