#include "gate/AppLockManager.h"

#include "platform/foundation/SystemLog.h"
#include "platform/notify/NotifyCenter.h"
#include "shared/ProtectedCallback.h"
#include "shared/SettingsStore.h"

#include <exception>

namespace {

// The change notification's callback; it works on the singleton, not on the observer argument.
void onPreferencesChanged(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef)
{
    guarded("reloading the lock options", [] { AppLockManager::shareInstance().reloadPreferences(); });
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
    return circlePassWord(SettingsStore::load().get());
}

std::string AppLockManager::circlePassWord(const PlistDictionary* store)
{
    auto* value = SettingsStore::valueForKey(store, SettingsStore::circlePassWordKey);
    auto* text = value ? value->asString() : nullptr;
    if (!text || text->empty())
        return noPatternSentinel;
    return *text;
}

std::optional<std::string> AppLockManager::circlePassWordForDrawing()
{
    NSDictionary::Reading reading;
    try {
        reading = SettingsStore::read();
    } catch (const std::exception& error) {
        reading = {};
        reading.refusal = error.what();
    }
    // A missing store is a state (no pattern set); only a store that is there and cannot be
    // read is a failure, and a failure after the decision keeps the app covered.
    if (reading.refusal.empty())
        return circlePassWord(reading.dictionary.get());
    std::pair<FileIdentity, std::string> version { reading.identity, reading.refusal };
    if (m_refusedStore != version) {
        m_refusedStore = version;
        NSLog("Quillmoor: a drawing over a locked app is refused: the settings store cannot be read (" + reading.refusal + ")");
    }
    return std::nullopt;
}
