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

// `prefix` is the folder that holds bin/, lib/ and share/: the build folder, or /usr installed.
Result install(const std::filesystem::path& root, const std::filesystem::path& prefix);

// The folder of the running executable, and the prefix above it; the hosts, the payload and the
// examples are found from there, the same way in a build folder and in an installed package.
std::filesystem::path executableFolder();
std::filesystem::path executablePrefix();
std::filesystem::path hostFolder();
std::filesystem::path examplesFolder();

}
