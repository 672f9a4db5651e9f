#include "sim/DeviceInstall.h"

#include "platform/foundation/FileSystem.h"
#include "sim/AppRegistry.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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
    // Only a folder made here, or found empty, is marked as a device: a folder of the user's
    // that already held files never becomes removable as one.
    bool newFolder = !fs::exists(root, error) || fs::is_empty(root, error);
    if (!DeviceRoot::prepare(root.string(), result.error)) {
        result.ok = false;
        return result;
    }

    // The payload last: where the two would ever hold the same path, the package's file wins.
    if (!copyTree(prefix / QUILLMOOR_SYSTEM_DIR, root, "app icons", result)
        || !copyTree(prefix / QUILLMOOR_PAYLOAD_DIR, root, "Quillmoor package", result))
        return result;

    for (auto* folder : deviceFolders)
        fs::create_directories(root / folder, error);
    if (newFolder) {
        int marker = ::open((root / markerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (marker >= 0) {
            static const char text[] = "A Quillmoor device root: quillmoor play --fresh may remove this folder.\n";
            [[maybe_unused]] auto written = ::write(marker, text, sizeof text - 1);
            ::close(marker);
        }
    }

    DeviceRoot::setPath(fs::absolute(root).string());
    if (!AppRegistry::write(AppRegistry::sample())) {
        result.ok = false;
        result.error = "cannot write the application registry";
    }
    return result;
}

namespace {

// Empties the folder open at `folder`, entry by entry, opening subfolders without following a
// link (a link is removed as itself). False on the first entry that cannot be removed.
bool emptyFolder(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            ok = false;
            continue;
        }
        int child = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || !emptyFolder(child) || ::unlinkat(::dirfd(listing), entry->d_name, AT_REMOVEDIR) != 0)
            ok = false;
    }
    ::closedir(listing);
    return ok;
}

}

bool removeDevice(const fs::path& root, std::string& why)
{
    struct stat info { };
    if (::lstat(root.c_str(), &info) != 0)
        return errno == ENOENT ? true : (why = "cannot look at " + root.string() + ": " + std::strerror(errno), false);
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        why = root.string() + " is not a folder of its own (a link or a file): it is left as it is";
        return false;
    }
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat marker { };
    if (folder < 0 || ::fstatat(folder, markerName, &marker, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(marker.st_mode)) {
        if (folder >= 0)
            ::close(folder);
        why = root.string() + " does not hold a Quillmoor device (it has no " + markerName + " file): it is left as it is";
        return false;
    }
    if (!emptyFolder(folder) || ::rmdir(root.c_str()) != 0) {
        why = "cannot remove all of " + root.string();
        return false;
    }
    return true;
}

}
