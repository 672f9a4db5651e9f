#include "fuzz/FuzzDevice.h"

#include "platform/foundation/FileSystem.h"

#include <cstdio>
#include <filesystem>

namespace FuzzDevice {

const std::string& root()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "quillmoor-fuzz-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            fail("cannot make a device root");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(DeviceRoot::path(), error);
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
