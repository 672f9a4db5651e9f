#include "gate/UnlockTimeStore.h"

#include "platform/foundation/PropertyList.h"
#include "shared/SettingsStore.h"

#include <cmath>

namespace UnlockTimeStore {

std::optional<std::int64_t> lastUnlock(std::string_view bundleIdentifier)
{
    auto times = PropertyList::dictionaryWithContentsOfFile(path);
    auto* value = SettingsStore::valueForKey(times.get(), bundleIdentifier);
    if (!value)
        return std::nullopt;
    return SettingsStore::leadingInteger64(value);
}

void recordUnlock(std::string_view bundleIdentifier, double now)
{
    auto times = PropertyList::dictionaryWithContentsOfFile(path);
    PlistDictionary updated = times ? *times : PlistDictionary {};
    updated[std::string(bundleIdentifier)] = PlistValue(static_cast<std::int64_t>(std::trunc(now)));
    PropertyList::writeToFile(updated, path);
}

void forgetAll()
{
    PropertyList::writeToFile(PlistDictionary {}, path);
}

}
