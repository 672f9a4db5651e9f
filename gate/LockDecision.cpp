#include "gate/LockDecision.h"

#include "gate/AppLockManager.h"
#include "gate/UnlockTimeStore.h"
#include "platform/foundation/Clock.h"
#include "shared/SettingsStore.h"

namespace LockDecision {

bool isAppLock(std::string_view bundleIdentifier)
{
    auto store = SettingsStore::load();
    // An entry that does not lock never needs the unlock-time store.
    if (!SettingsStore::truthValue(SettingsStore::valueForKey(store.get(), bundleIdentifier)))
        return false;
    if (auto unlocked = UnlockTimeStore::lastUnlock(bundleIdentifier)) {
        double elapsed = Clock::now() - static_cast<double>(*unlocked);
        // A moment in the future means the clock was set back: that spares nothing.
        if (elapsed >= 0 && elapsed < static_cast<double>(AppLockManager::shareInstance().saveLockTime()))
            return false;
    }
    return true;
}

Style styleFor(std::string_view bundleIdentifier)
{
    auto& manager = AppLockManager::shareInstance();
    if (!manager.isAllLockOn() || !isAppLock(bundleIdentifier))
        return Style::None;
    if (manager.isCircleOn())
        return Style::Pattern;
    return manager.isFaceIDOn() ? Style::Biometric : Style::None;
}

}
