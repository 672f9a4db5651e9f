/*
 * Keeps the host's defaults in one property-list file whose path comes from the current
 * application identifier, so a new identifier redirects every later read and write. Reads parse
 * the file through PropertyList at each call. setObject and removeObjectForKey both go through
 * change, which reads, edits and rewrites the whole dictionary under the instance mutex. The
 * static identifier has its own global mutex.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/FileSystem.h"

#include <charconv>

namespace {
constexpr std::string_view preferencesFolder = "/var/mobile/Library/Preferences";

std::mutex g_identifierMutex;
std::string g_applicationIdentifier = "com.quillmoor.host";
}

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults defaults;
    return defaults;
}

void NSUserDefaults::setApplicationIdentifier(std::string identifier)
{
    std::lock_guard lock(g_identifierMutex);
    g_applicationIdentifier = std::move(identifier);
}

std::string NSUserDefaults::applicationIdentifier()
{
    std::lock_guard lock(g_identifierMutex);
    return g_applicationIdentifier;
}

std::string NSUserDefaults::path() const
{
    // With identifier "com.apple.Preferences" this gives
    // /var/mobile/Library/Preferences/com.apple.Preferences.plist.
    return std::string(preferencesFolder) + "/" + applicationIdentifier() + ".plist";
}

std::optional<PlistValue> NSUserDefaults::objectForKey(std::string_view key) const
{
    // A missing or malformed file, or one whose root is not a dictionary, reads as no value for
    // any key.
    auto dictionary = PropertyList::dictionaryWithContentsOfFile(path());
    if (!dictionary)
        return std::nullopt;
    auto found = dictionary->find(key);
    if (found == dictionary->end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> NSUserDefaults::stringForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (auto text = value->asString())
        return *text;
    // Numbers answer with their text, a boolean with "1" or "0", as NSNumber's stringValue.
    if (auto integer = value->asInteger())
        return std::to_string(*integer);
    if (auto boolean = value->asBool())
        return std::string(*boolean ? "1" : "0");
    if (auto real = value->asReal()) {
        char buffer[32];
        // to_chars gives the shortest text that reads back as the same double, so 3.0 becomes "3"
        // and 0.5 becomes "0.5".
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return std::string(buffer, end);
    }
    return std::nullopt;
}

void NSUserDefaults::setObject(PlistValue value, std::string_view key)
{
    change(key, std::move(value));
}

void NSUserDefaults::removeObjectForKey(std::string_view key)
{
    change(key, std::nullopt);
}

bool NSUserDefaults::synchronize()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_lastChangeLost)
            return false;
    }
    std::string file = path();
    // A missing file counts as saved; an existing one must still parse as a dictionary.
    return !FileSystem::fileExists(file) || PropertyList::dictionaryWithContentsOfFile(file) != nullptr;
}

void NSUserDefaults::change(std::string_view key, std::optional<PlistValue> value)
{
    std::lock_guard lock(m_mutex);
    std::string file = path();
    auto current = PropertyList::dictionaryWithContentsOfFile(file);
    // Edits a copy because the parsed dictionary is shared and const; a missing or malformed file
    // starts the edit from empty.
    PlistDictionary dictionary = current ? *current : PlistDictionary {};
    if (value) {
        dictionary.insert_or_assign(std::string(key), std::move(*value));
    } else {
        auto found = dictionary.find(key);
        if (found == dictionary.end()) {
            // Removing an absent key writes nothing and counts as saved.
            m_lastChangeLost = false;
            return;
        }
        dictionary.erase(found);
    }
    bool written = PropertyList::writeToFile(dictionary, file, FileSystem::FileAccess::OwnerOnly);
    // A fresh device may not have the preferences folder yet.
    if (!written && FileSystem::createDirectory(preferencesFolder, true))
        written = PropertyList::writeToFile(dictionary, file, FileSystem::FileAccess::OwnerOnly);
    m_lastChangeLost = !written;
}
