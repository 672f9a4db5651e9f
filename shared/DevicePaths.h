#pragma once

// Every device path the two deliverables read or write, in one place. The platform's own
// folders (user defaults, notifications, the system log, the photo library) stay with it.
namespace DevicePaths {

// The settings store: written by the settings bundle, read by the launch gate.
inline constexpr const char* settingsStore = "/var/mobile/Library/Preferences/com.apple.quillmoor.plist";
// When each app was last unlocked: the launch gate's own.
inline constexpr const char* unlockTimeStore = "/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist";
// The user's pictures, written by the lock options screen: lock1.png to lock6.png for the
// picture lock, and the pattern lock's background.
inline constexpr const char* pictureFolder = "/var/mobile/Library/Preferences/Quillmoor";
inline constexpr const char* backgroundPicture = "/var/mobile/Library/Preferences/Quillmoor/customCircleLockBg.png";
// Installed with the launch gate: its dot and biometric icons, and the picked-picture badge.
inline constexpr const char* gateImageFolder = "/Library/QuillmoorImage";
inline constexpr const char* pickedPictureBadge = "/Library/Cache/imageLockSelected.png";

}
