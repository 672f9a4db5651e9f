#include "sim/DeviceInstall.h"

#include "platform/foundation/FileSystem.h"
#include "sim/AppRegistry.h"

namespace fs = std::filesystem;

namespace DeviceInstall {

namespace {

// Folders that exist on every device, whether or not the system has written into them yet.
constexpr const char* deviceFolders[] {
    "var/mobile/Library/Preferences",
    "var/mobile/Library/Caches",
    "var/mobile/Media/DCIM/100APPLE",
    "var/log",
    "var/run/notifyd",
};

// Copies a tree of files into the device root; a tree not built yet is a warning. A symbolic
// link where a file or folder of the tree belongs is replaced, never followed: a kept device
// root may hold anything, and the copy must not write outside it.
bool copyTree(const fs::path& from, const fs::path& root, const char* without, Result& result)
{
    std::error_code error;
    if (!fs::is_directory(from, error)) {
        result.warnings.push_back(from.string() + " is not built: the device has no " + without);
        return true;
    }
    auto failed = [&](const fs::path& path) {
        result.ok = false;
        result.error = "cannot copy " + path.string() + ": " + error.message();
        return false;
    };
    fs::recursive_directory_iterator entry(from, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        auto target = root / entry->path().lexically_relative(from);
        if (fs::is_symlink(fs::symlink_status(target, error)))
            fs::remove(target, error);
        if (entry->is_directory(error))
            fs::create_directory(target, error);
        else
            fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, error);
        if (error)
            return failed(target);
    }
    return error ? failed(from) : true;
}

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

fs::path hostFolder() { return executablePrefix() / QUILLMOOR_HOST_DIR; }

fs::path examplesFolder() { return executablePrefix() / QUILLMOOR_EXAMPLES_DIR; }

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

    // The payload last: where the two would ever hold the same path, the package's file wins.
    if (!copyTree(prefix / QUILLMOOR_SYSTEM_DIR, root, "app icons", result)
        || !copyTree(prefix / QUILLMOOR_PAYLOAD_DIR, root, "Quillmoor package", result))
        return result;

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
