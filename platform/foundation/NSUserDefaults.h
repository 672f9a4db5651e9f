#pragma once

#include "platform/foundation/PropertyList.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// NSUserDefaults of the host application: its own property list under
// /var/mobile/Library/Preferences/, named for the application identifier. Every change is
// written through at once and atomically; every read sees the file as it is.
class NSUserDefaults {
public:
    static NSUserDefaults& standardUserDefaults();
    // Called once by the host at start-up ("com.apple.Preferences" for the Settings app).
    static void setApplicationIdentifier(std::string);
    static std::string applicationIdentifier();

    std::optional<PlistValue> objectForKey(std::string_view key) const;
    // A string value, or the text of a number, as the platform gives it; nullopt otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    void setObject(PlistValue, std::string_view key);
    void removeObjectForKey(std::string_view key);
    // Writes go through at once, so there is nothing left to flush: true while the last
    // change reached the file and the file can be read or does not exist yet. False tells the
    // caller that a change it made is not saved, as on a device.
    bool synchronize();

    // The device path of the defaults file.
    std::string path() const;

private:
    NSUserDefaults() = default;
    void change(std::string_view key, std::optional<PlistValue>);

    mutable std::mutex m_mutex;
    bool m_lastChangeLost { false };
};
