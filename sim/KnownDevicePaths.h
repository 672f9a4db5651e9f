#pragma once

// The device paths (and the store's change notification) as the driver, the tests, the benchmarks and the fuzz targets know them.
// Written apart from shared/DevicePaths.h on purpose: if a deliverable's path goes wrong, the
// tools still look where the files belong and a test fails, instead of sharing the mistake.
namespace KnownDevicePaths {

// The folders the platform's own files live in: defaults and stores, caches, the photo library.
inline constexpr const char* preferencesFolder = "/var/mobile/Library/Preferences";
inline constexpr const char* cachesFolder = "/var/mobile/Library/Caches";
inline constexpr const char* photoAlbum = "/var/mobile/Media/DCIM/100APPLE";

inline constexpr const char* settingsStore = "/var/mobile/Library/Preferences/com.apple.quillmoor.plist";
inline constexpr const char* unlockTimeStore = "/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist";
// The Settings app's own defaults (its password among them).
inline constexpr const char* settingsAppDefaults = "/var/mobile/Library/Preferences/com.apple.Preferences.plist";
inline constexpr const char* pictureFolder = "/var/mobile/Library/Preferences/Quillmoor";
inline constexpr const char* backgroundPicture = "/var/mobile/Library/Preferences/Quillmoor/customCircleLockBg.png";

// The Darwin notification that tells the launch gate the settings store changed.
inline constexpr const char* changeNotification = "com.apple.Quillmoor";

}
