#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Lays out a device root as a package install would: the files of share/quillmoor/device, the
// two deliverables from lib/, the folders the system expects and the sample app registry.
namespace DeviceInstall {

struct Result {
    bool ok { true };
    // What is missing but does not stop a run (a deliverable not built yet).
    std::vector<std::string> warnings;
    std::string error;
};

// `prefix` is the folder that holds bin/, lib/ and share/ (the build folder).
Result install(const std::filesystem::path& root, const std::filesystem::path& prefix);

// The prefix of the running executable: the parent of its folder.
std::filesystem::path executablePrefix();
std::filesystem::path executableFolder();

}
