#pragma once

#include "platform/foundation/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh, empty device root for one test, removed afterwards; the root that was set before
// comes back.
class TemporaryDeviceRoot {
public:
    TemporaryDeviceRoot()
        : m_previous(DeviceRoot::path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-root-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        DeviceRoot::setPath(m_path);
    }
    ~TemporaryDeviceRoot()
    {
        DeviceRoot::setPath(m_previous);
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryDeviceRoot(const TemporaryDeviceRoot&) = delete;
    TemporaryDeviceRoot& operator=(const TemporaryDeviceRoot&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_previous;
    std::string m_path;
};
