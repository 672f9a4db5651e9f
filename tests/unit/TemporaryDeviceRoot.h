#pragma once

#include "platform/foundation/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh, empty device root for one test, removed afterwards.
class TemporaryDeviceRoot {
public:
    TemporaryDeviceRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-root-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        DeviceRoot::setPath(m_path);
    }
    ~TemporaryDeviceRoot()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryDeviceRoot(const TemporaryDeviceRoot&) = delete;
    TemporaryDeviceRoot& operator=(const TemporaryDeviceRoot&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
