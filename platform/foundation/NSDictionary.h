#pragma once

#include "platform/foundation/NSData.h"
#include "platform/foundation/PropertyList.h"

#include <memory>
#include <string_view>

// NSDictionary's reading and writing of property-list files at device paths. The dictionary
// itself is a PlistDictionary.
class NSDictionary {
public:
    // dictionaryWithContentsOfFile: a missing, unreadable or malformed file, or one whose root is
    // not a dictionary, yields nullptr. Every call sees the file as it is at that moment.
    static std::shared_ptr<const PlistDictionary> dictionaryWithContentsOfFile(std::string_view path);

    // dictionaryWithContentsOfURL:error: for a file: the same reading, with the reason when a
    // file that is there was turned away, for a reader that must tell a missing file (a state)
    // from one it cannot read.
    using Reading = PropertyList::DictionaryReading;
    static Reading dictionaryWithContentsOfURL(std::string_view path);

    // writeToFile:atomically: of a dictionary, in XML. False, with the old file left whole, when
    // the write failed or the dictionary holds what XML cannot carry back.
    static bool writeToFile(const PlistDictionary&, std::string_view path, bool atomically,
        NSFilePosixPermissions = NSFilePosixPermissions::Everyone);

    NSDictionary() = delete;
};
