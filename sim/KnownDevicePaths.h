#pragma once

// The device paths as the driver, the tests, the benchmarks and the fuzz targets know them.
// Written apart from shared/DevicePaths.h on purpose: if a deliverable's path goes wrong, the
// tools still look where the files belong and a test fails, instead of sharing the mistake.
namespace KnownDevicePaths {

inline constexpr const char* settingsStore = "/var/mobile/Library/Preferences/com.apple.quillmoor.plist";
inline constexpr const char* unlockTimeStore = "/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist";
inline constexpr const char* pictureFolder = "/var/mobile/Library/Preferences/Quillmoor";
inline constexpr const char* backgroundPicture = "/var/mobile/Library/Preferences/Quillmoor/customCircleLockBg.png";

}
