/*
 * Reads and writes the application registry as an XML property list whose root is an array of
 * dictionaries, one per app, with up to three name strings each. A file that cannot be read, or
 * that does not parse to an array, answers no records. Non-dictionary items are skipped, and
 * absent or non-string names read as empty. write leaves empty names out, so an empty field
 * round-trips as empty.
 */
#include "sim/AppRegistry.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <filesystem>

namespace AppRegistry {

namespace {
constexpr const char* identifierKey = "applicationIdentifier";
constexpr const char* localizedNameKey = "localizedName";
constexpr const char* itemNameKey = "itemName";

// An absent key and a non-string value both read as empty, the same form write uses to leave a
// name out.
std::string stringAt(const PlistDictionary& record, const char* key)
{
    auto found = record.find(key);
    if (found == record.end() || !found->second.asString())
        return {};
    return *found->second.asString();
}
}

const std::vector<Record>& sample()
{
    // Built on the first call and returned by reference from then on.
    static const std::vector<Record> apps {
        { "com.example.notes", "Notes", "Notes" },
        { "com.example.mail", "Mail", "Mail" },
        { "com.example.photos", "Photos", "Photos" },
        { "com.example.bank", "Bank", "Bank" },
        { "com.example.calendar", "Calendar", "Calendar" },
        { "com.example.camera", "Camera", "Camera" },
        { "com.example.maps", "Maps", "Maps" },
        { "com.example.music", "Music", "Music" },
        { "com.example.weather", "Weather", "Weather" },
        { "com.example.messages", "Messages", "Messages" },
        { "com.example.clock", "Clock", "Clock" },
        { "com.example.wallet", "Wallet", "Wallet" },
    };
    return apps;
}

std::vector<Record> read()
{
    std::vector<Record> records;
    // The read is capped at the registry's byte limit, and the parse below uses the same limit
    // set.
    auto bytes = FileSystem::readFile(path, ReadLimits::applicationRegistry.fileBytes);
    if (!bytes)
        return records;
    auto root = PropertyList::parse(*bytes, ReadLimits::applicationRegistry);
    if (!root || !root->asArray())
        return records;
    for (auto& item : *root->asArray()) {
        if (auto* record = item.asDictionary())
            records.push_back({ stringAt(*record, identifierKey), stringAt(*record, localizedNameKey), stringAt(*record, itemNameKey) });
    }
    return records;
}

bool write(const std::vector<Record>& records)
{
    PlistArray array;
    for (auto& record : records) {
        PlistDictionary item;
        if (!record.applicationIdentifier.empty())
            item[identifierKey] = record.applicationIdentifier;
        if (!record.localizedName.empty())
            item[localizedNameKey] = record.localizedName;
        if (!record.itemName.empty())
            item[itemNameKey] = record.itemName;
        array.push_back(std::move(item));
    }
    // The parent folder is created recursively first, so the write also succeeds on a device root
    // where that folder is not there yet.
    FileSystem::createDirectory(std::filesystem::path(path).parent_path().string(), true);
    return FileSystem::writeFileAtomically(path, PropertyList::serializeXML(PlistValue(std::move(array))));
}

}
