#pragma once

#include "platform/foundation/FileSystem.h"

#include <string>
#include <string_view>

// The permissions a write gives the file it makes, as NSFilePosixPermissions would: a file that
// holds a secret is the owner's alone, whatever the umask of the writer.
using NSFilePosixPermissions = FileSystem::FileAccess;

// NSData: bytes as the platform hands them to a file.
class NSData {
public:
    explicit NSData(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }

    const std::string& bytes() const { return m_bytes; }
    size_t length() const { return m_bytes.size(); }

    // writeToFile:atomically: for a device path. Every write here is atomic, whatever
    // `atomically` asks: a temporary file in the same folder, flushed, then renamed over the old
    // file, so that a failed write leaves the old file whole. False when the bytes did not reach
    // the file.
    bool writeToFile(std::string_view path, bool atomically, NSFilePosixPermissions = NSFilePosixPermissions::Everyone) const;

private:
    std::string m_bytes;
};
