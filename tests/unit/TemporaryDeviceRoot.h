#pragma once

#include "tests/unit/TemporaryFolder.h"
#include "platform/foundation/FileSystem.h"

#include <string>

// A fresh, empty device root for one test, removed afterwards; the root that was set before
// comes back. A folder that cannot be made throws (from TemporaryFolder): an empty root would
// map device paths onto the real "/".
class TemporaryDeviceRoot {
public:
    TemporaryDeviceRoot()
        : m_previous(DeviceRoot::path())
        , m_folder("quillmoor-root")
        , m_path(m_folder.path().string())
    {
        DeviceRoot::setPath(m_path);
    }
    ~TemporaryDeviceRoot() { DeviceRoot::setPath(m_previous); }
    TemporaryDeviceRoot(const TemporaryDeviceRoot&) = delete;
    TemporaryDeviceRoot& operator=(const TemporaryDeviceRoot&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_previous;
    TemporaryFolder m_folder;
    std::string m_path;
};
