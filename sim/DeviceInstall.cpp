#include "sim/DeviceInstall.h"

#include "platform/foundation/FileSystem.h"
#include "sim/AppRegistry.h"

namespace fs = std::filesystem;

namespace DeviceInstall {

namespace {

struct Deliverable {
    const char* library;
    const char* devicePath;
};

constexpr Deliverable deliverables[] {
    { "Quillmoor.so", "Library/MobileSubstrate/DynamicLibraries/Quillmoor.so" },
    { "QuillmoorBundle.so", "Library/PreferenceBundles/QuillmoorBundle.bundle/QuillmoorBundle.so" },
};

// Folders that exist on every device, whether or not the system has written into them yet.
constexpr const char* deviceFolders[] {
    "var/mobile/Library/Preferences",
    "var/mobile/Library/Caches",
    "var/mobile/Media/DCIM/100APPLE",
    "var/log",
    "var/run/notifyd",
};

}

fs::path executableFolder()
{
    std::error_code error;
    auto self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::current_path(error);
    return self.parent_path();
}

fs::path executablePrefix() { return executableFolder().parent_path(); }

Result install(const fs::path& root, const fs::path& prefix)
{
    Result result;
    std::error_code error;
    fs::create_directories(root, error);
    if (error || !fs::is_directory(root, error)) {
        result.ok = false;
        result.error = "cannot make the device root " + root.string();
        return result;
    }

    auto deviceFiles = prefix / "share/quillmoor/device";
    if (fs::is_directory(deviceFiles, error)) {
        fs::copy(deviceFiles, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) {
            result.ok = false;
            result.error = "cannot copy " + deviceFiles.string() + ": " + error.message();
            return result;
        }
    } else {
        result.warnings.push_back(deviceFiles.string() + " is not built: the device has no images or plists");
    }

    for (auto& deliverable : deliverables) {
        auto library = prefix / "lib" / deliverable.library;
        if (!fs::is_regular_file(library, error)) {
            result.warnings.push_back(library.string() + " is not built: the device goes without it");
            continue;
        }
        auto target = root / deliverable.devicePath;
        fs::create_directories(target.parent_path(), error);
        fs::copy_file(library, target, fs::copy_options::overwrite_existing, error);
        if (error) {
            result.ok = false;
            result.error = "cannot install " + library.string() + ": " + error.message();
            return result;
        }
    }

    for (auto* folder : deviceFolders)
        fs::create_directories(root / folder, error);

    DeviceRoot::setPath(fs::absolute(root).string());
    if (!AppRegistry::write(AppRegistry::sample())) {
        result.ok = false;
        result.error = "cannot write the application registry";
    }
    return result;
}

}
