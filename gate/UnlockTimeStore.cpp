#include "gate/UnlockTimeStore.h"

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/SystemLog.h"
#include "shared/Saturating.h"
#include "shared/SettingsStore.h"

#include <exception>

namespace UnlockTimeStore {

namespace {
// Set when the device lock could not empty the file: the unlocks it still holds are from before
// the lock and spare nothing, until a write of the store goes through again.
bool g_forgotten { false };

// The file as it is now, or nullptr when it is missing, unreadable or reading it failed in any
// other way (memory running out included): no unlock is remembered then, so a locked app is
// challenged rather than opened.
std::shared_ptr<const PlistDictionary> readTimes()
{
    if (g_forgotten)
        return nullptr;
    try {
        return SettingsStore::loadFile(path);
    } catch (const std::exception& error) {
        NSLog(std::string("Quillmoor: the unlock-time store could not be read, so no unlock is remembered: ") + error.what());
        return nullptr;
    }
}
}

std::optional<std::int64_t> lastUnlock(std::string_view bundleIdentifier)
{
    auto times = readTimes();
    auto* value = SettingsStore::valueForKey(times.get(), bundleIdentifier);
    if (!value)
        return std::nullopt;
    return SettingsStore::leadingInteger64(value);
}

std::int64_t unlockMoment(double now) { return saturatingInt64(now); }

void recordUnlock(std::string_view bundleIdentifier, double now)
{
    try {
        auto times = readTimes();
        PlistDictionary updated = times ? *times : PlistDictionary {};
        updated[std::string(bundleIdentifier)] = PlistValue(unlockMoment(now));
        if (NSDictionary::writeToFile(updated, path, true, NSFilePosixPermissions::OwnerOnly))
            g_forgotten = false;
    } catch (const std::exception& error) {
        NSLog(std::string("Quillmoor: the unlock could not be recorded, so the app asks again: ") + error.what());
    }
}

void forgetAll()
{
    // Forgotten first, so that a write that fails in any way still forgets.
    g_forgotten = true;
    try {
        g_forgotten = !NSDictionary::writeToFile(PlistDictionary {}, path, true, NSFilePosixPermissions::OwnerOnly);
    } catch (const std::exception& error) {
        NSLog(std::string("Quillmoor: the unlock-time store could not be emptied: ") + error.what());
    }
}

}
