#include "fuzz/FuzzDevice.h"

#include "platform/foundation/FileSystem.h"

#include <cstdio>
#include <filesystem>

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
        FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
        return folder;
    }();
    return path;
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}

}
