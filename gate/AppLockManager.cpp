#include "gate/AppLockManager.h"

#include "platform/notify/NotifyCenter.h"
#include "shared/SettingsStore.h"

namespace {

// The change notification's callback; it works on the singleton, not on the observer argument.
void onPreferencesChanged(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef)
{
    AppLockManager::shareInstance().reloadPreferences();
}

}

AppLockManager& AppLockManager::shareInstance()
{
    static AppLockManager manager;
    return manager;
}

AppLockManager::AppLockManager()
{
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), this, onPreferencesChanged,
        SettingsStore::changeNotification, nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    // The first snapshot is read as every later one: over the defaults written in place.
    reloadPreferences();
}

void AppLockManager::reloadPreferences()
{
    auto store = SettingsStore::load();
    if (!store)
        return;
    // A style switch missing from the file keeps its state; a missing memory-unlock time is 0.
    if (auto* value = SettingsStore::valueForKey(store.get(), SettingsStore::circlePassWordOnKey))
        setIsCircleOn(SettingsStore::isYes(value));
    if (auto* value = SettingsStore::valueForKey(store.get(), SettingsStore::faceIDOnKey))
        setIsFaceIDOn(SettingsStore::isYes(value));
    setSaveLockTime(SettingsStore::leadingInteger(SettingsStore::valueForKey(store.get(), SettingsStore::saveLockTimeKey)));
}

bool AppLockManager::isAllLockOn() const
{
    return isAllLockOn(SettingsStore::load().get());
}

bool AppLockManager::isAllLockOn(const PlistDictionary* store)
{
    return SettingsStore::isYes(SettingsStore::valueForKey(store, SettingsStore::allLockOnKey));
}

std::string AppLockManager::circlePassWord() const
{
    auto store = SettingsStore::load();
    auto* value = SettingsStore::valueForKey(store.get(), SettingsStore::circlePassWordKey);
    auto* text = value ? value->asString() : nullptr;
    if (!text || text->empty())
        return noPatternSentinel;
    return *text;
}
