#include "fuzz/FuzzDevice.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "sim/KnownDevicePaths.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace FuzzDevice {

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
