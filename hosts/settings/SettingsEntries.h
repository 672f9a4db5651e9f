#pragma once

#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

// The Settings app's entries for installed bundles, as the preference loader finds them: one
// plist per entry in /Library/PreferenceLoader/Preferences, each naming its bundle in
// /Library/PreferenceBundles.
struct SettingsEntry {
    // The plist's file name, for messages.
    std::string source;
    std::string label;
    std::string bundle;
    // The entry's own controller class ("detail"), if it names one.
    std::string detail;
};

namespace SettingsEntries {

inline constexpr const char* entryFolder = "/Library/PreferenceLoader/Preferences";
inline constexpr const char* bundleFolder = "/Library/PreferenceBundles";

// The entries in file-name order. Plists that cannot be read or name no bundle are skipped.
std::vector<SettingsEntry> read();

// Loads the entry's bundle (once per process) and makes its entry controller by class name: the
// entry's detail class, else the bundle's principal class. nullptr with a reason on failure.
std::shared_ptr<UIViewController> makeController(const SettingsEntry&, std::string& why);

}
