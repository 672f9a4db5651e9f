#include "gate/UnlockTimeStore.h"

#include "platform/foundation/PropertyList.h"
#include "shared/SettingsStore.h"

#include <cmath>

namespace UnlockTimeStore {

namespace {
// Set when the device lock could not empty the file: the unlocks it still holds are from before
// the lock and spare nothing, until a write of the store goes through again.
bool g_forgotten { false };
}

std::optional<std::int64_t> lastUnlock(std::string_view bundleIdentifier)
{
    if (g_forgotten)
        return std::nullopt;
    auto times = SettingsStore::loadFile(path);
    auto* value = SettingsStore::valueForKey(times.get(), bundleIdentifier);
    if (!value)
        return std::nullopt;
    return SettingsStore::leadingInteger64(value);
}

void recordUnlock(std::string_view bundleIdentifier, double now)
{
    auto times = g_forgotten ? nullptr : SettingsStore::loadFile(path);
    PlistDictionary updated = times ? *times : PlistDictionary {};
    updated[std::string(bundleIdentifier)] = PlistValue(static_cast<std::int64_t>(std::trunc(now)));
    if (PropertyList::writeToFile(updated, path, FileSystem::FileAccess::OwnerOnly))
        g_forgotten = false;
}

void forgetAll()
{
    g_forgotten = !PropertyList::writeToFile(PlistDictionary {}, path, FileSystem::FileAccess::OwnerOnly);
}

}
