#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Lays out a device root as the device package would on a device: the package's payload (the
// deliverables, their images and plists, share/quillmoor/device), over the stand-in device's
// own files (the apps' icons, share/quillmoor/system), the folders the system expects and the
// sample app registry.
namespace DeviceInstall {

struct Result {
    bool ok { true };
    // What is missing but does not stop a run (a part not built yet).
    std::vector<std::string> warnings;
    std::string error;
};

// The file a device root carries from the moment it is laid out in a new or empty folder: the
// proof that removing the folder removes a device and nothing of the user's.
inline constexpr const char* markerName = ".quillmoor-device";

// `prefix` is the folder that holds bin/, lib/ and share/: the build folder, or /usr installed.
Result install(const std::filesystem::path& root, const std::filesystem::path& prefix);

// Removes a device root and what it holds, only if it carries the marker and is a folder of
// its own (not a link); links inside are removed, never followed. False with a reason naming
// the folder otherwise (a folder that is not there is fine: nothing to remove).
bool removeDevice(const std::filesystem::path& root, std::string& why);

// The folder of the running executable, and the prefix above it; the hosts, the payload and the
// examples are found from there, the same way in a build folder and in an installed package.
std::filesystem::path executableFolder();
std::filesystem::path executablePrefix();
std::filesystem::path hostFolder();
std::filesystem::path examplesFolder();

}
