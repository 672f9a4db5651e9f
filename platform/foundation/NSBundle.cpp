/*
 * Makes bundles from folder paths with trailing slashes trimmed, and finds the bundle of an
 * address from the folder of the loaded file that dladdr reports. That folder becomes a device
 * path when it lies under the device root. pathForResource joins a plain file name to the bundle
 * folder and returns it only when something that is not a directory exists there.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/FileSystem.h"

#include <dlfcn.h>

namespace {

// The device path of a file of this machine: inside the device root the root is taken off;
// anything else keeps its machine path.
std::string devicePathOfHostPath(std::string hostPath)
{
    const std::string& root = DeviceRoot::path();
    // The '/' check stops a sibling folder such as "/rootX/a" from being cut to "X/a"; the root
    // itself keeps its machine path.
    if (!root.empty() && hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 && hostPath[root.size()] == '/')
        return hostPath.substr(root.size());
    return hostPath;
}

}

NSBundle::NSBundle(std::string bundlePath)
    : m_bundlePath(std::move(bundlePath))
{
    while (m_bundlePath.size() > 1 && m_bundlePath.back() == '/')
        m_bundlePath.pop_back();
}

std::shared_ptr<NSBundle> NSBundle::bundleForAddress(const void* address)
{
    Dl_info info {};
    if (!address || !dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return nullptr;
    std::string file = info.dli_fname;
    auto slash = file.rfind('/');
    // "lib.so" gives ".", "/lib.so" gives "/", and "/usr/lib/a.so" gives "/usr/lib".
    std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                    : file.substr(0, slash);
    return std::make_shared<NSBundle>(devicePathOfHostPath(std::move(folder)));
}

std::optional<std::string> NSBundle::pathForResource(std::string_view fileName) const
{
    // Only a plain name is looked up, so the path cannot leave the bundle folder.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos)
        return std::nullopt;
    std::string path = m_bundlePath + "/" + std::string(fileName);
    // Both checks map the path under the device root and follow symbolic links.
    if (!FileSystem::fileExists(path) || FileSystem::isDirectory(path))
        return std::nullopt;
    return path;
}

std::string NSBundle::description() const { return "NSBundle <" + m_bundlePath + "> (loaded)"; }
