#include "fuzz/FuzzDevice.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "sim/KnownDevicePaths.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FuzzDevice {

namespace {

// Removes every entry of an open folder but the one named `kept`, folders with all they hold.
// The names come straight from the kernel into a buffer on the stack: opendir's buffer, taken
// and cleared for each folder, cost a fifth of a short input's time.
void removeEntries(int folder, std::string_view kept = {})
{
    for (bool removed = true; removed;) {
        // Entries removed while the folder is read may hide others from that reading: read it
        // again until a reading removes nothing.
        removed = false;
        ::lseek(folder, 0, SEEK_SET);
        alignas(dirent64) char buffer[4096];
        long filled;
        while ((filled = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0) {
            for (long offset = 0; offset < filled;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                std::string_view name = entry->d_name;
                if (name == "." || name == ".." || name == kept)
                    continue;
                removed = true;
                if (entry->d_type != DT_DIR && ::unlinkat(folder, entry->d_name, 0) == 0)
                    continue;
                int inner = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0) {
                    removeEntries(inner);
                    ::close(inner);
                }
                if (::unlinkat(folder, entry->d_name, AT_REMOVEDIR) != 0)
                    fail("cannot remove " + std::string(name) + " from the device");
            }
        }
        if (filled < 0)
            fail("cannot list a folder of the device");
    }
}

// The folder `name` inside an open folder (or AT_FDCWD), made anew when missing or when a
// line put something else there.
int openFolder(int parent, const std::string& name)
{
    int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0)
        return folder;
    ::unlinkat(parent, name.c_str(), 0);
    ::mkdirat(parent, name.c_str(), 0755);
    folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        fail("cannot make the folder " + name + " of the device");
    return folder;
}

}

const std::string& root()
{
    static const std::string path = [] {
        // A memory file system when there is one: every write flushes, and flushes cost nothing there.
        std::error_code error;
        auto parent = std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string folder = (parent / "quillmoor-fuzz-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            fail("cannot make a device root");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(DeviceRoot::path(), ignored);
        });
        DeviceRoot::setPath(folder);
        SystemLog::setSink([](std::string_view) {});
        FileSystem::createDirectory(KnownDevicePaths::preferencesFolder, true);
        return folder;
    }();
    return path;
}

void reset()
{
    // A line may have removed the root itself.
    int folder = openFolder(AT_FDCWD, root());
    // Down the preferences folder's path, each folder keeps only the next one.
    for (const auto& part : std::filesystem::path(KnownDevicePaths::preferencesFolder).relative_path()) {
        removeEntries(folder, part.native());
        int next = openFolder(folder, part.native());
        ::close(folder);
        folder = next;
    }
    removeEntries(folder);
    ::close(folder);
}

void put(std::string_view devicePath, std::string_view bytes)
{
    std::string path = DeviceRoot::map(devicePath);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        fail("cannot write " + path);
}

void remove(std::string_view devicePath)
{
    ::unlink(DeviceRoot::map(devicePath).c_str());
    PropertyList::dictionaryWithContentsOfFile(devicePath);
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}

}
