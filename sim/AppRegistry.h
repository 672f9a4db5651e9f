#pragma once

#include <string>
#include <vector>

// The application registry that LSApplicationWorkspace reads on the device: an XML property
// list whose root is an array of records.
namespace AppRegistry {

inline constexpr const char* path = "/var/mobile/Library/Caches/com.apple.mobile.installation.plist";

struct Record {
    // An empty text is a name the app does not have: its key is left out of the record.
    std::string applicationIdentifier;
    std::string localizedName;
    std::string itemName;
};

// The apps of a fresh device.
const std::vector<Record>& sample();

// The records of the registry file; none when it is missing or unreadable.
std::vector<Record> read();
bool write(const std::vector<Record>&);

}
