#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {
std::string g_root;
std::atomic<FileSystem::WriteFault> g_writeFault { FileSystem::WriteFault::None };

FileIdentity identityOf(const struct stat& st)
{
    return { st.st_dev, st.st_ino, st.st_size,
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec };
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
}

namespace DeviceRoot {

void setPath(std::string hostDirectory)
{
    while (hostDirectory.size() > 1 && hostDirectory.back() == '/')
        hostDirectory.pop_back();
    g_root = std::move(hostDirectory);
}

const std::string& path() { return g_root; }

std::string map(std::string_view devicePath)
{
    if (devicePath.empty() || devicePath.front() != '/')
        return std::string(devicePath);
    // Only a path that may climb pays for normalising; the parent of "/" is "/".
    if (devicePath.find("..") != std::string_view::npos)
        return g_root + std::filesystem::path(devicePath).lexically_normal().string();
    return g_root + std::string(devicePath);
}

}

namespace FileSystem {

std::optional<FileIdentity> identity(std::string_view devicePath)
{
    struct stat st;
    if (::stat(DeviceRoot::map(devicePath).c_str(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

std::int64_t realTimeNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool isSettled(const FileIdentity& identity, std::int64_t readStart)
{
    // File times lag the real clock by up to a kernel tick; on file systems that keep whole
    // seconds only, by up to two seconds.
    bool wholeSeconds = identity.mtimeNanoseconds % 1'000'000'000 == 0 && identity.ctimeNanoseconds % 1'000'000'000 == 0;
    std::int64_t margin = wholeSeconds ? 2'000'000'000 : std::chrono::nanoseconds(recentChangeWindow).count();
    return std::max(identity.mtimeNanoseconds, identity.ctimeNanoseconds) < readStart - margin;
}

std::optional<std::pair<std::string, FileIdentity>> readFileWithIdentity(std::string_view devicePath)
{
    int fd = ::open(DeviceRoot::map(devicePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 4096);
        ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    ::close(fd);
    return std::make_pair(std::move(bytes), identityOf(st));
}

std::optional<std::string> readFile(std::string_view devicePath)
{
    auto result = readFileWithIdentity(devicePath);
    if (!result)
        return std::nullopt;
    return std::move(result->first);
}

bool writeFileAtomically(std::string_view devicePath, std::string_view bytes)
{
    std::string target = DeviceRoot::map(devicePath);
    std::string temporary = target + ".XXXXXX";
    WriteFault fault = g_writeFault.load();
    if (fault == WriteFault::ReadOnlyFolder)
        return false;
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    if (fault == WriteFault::NoSpace) {
        // A full disk takes part of the bytes, then refuses the rest.
        writeAll(fd, bytes.substr(0, bytes.size() / 2));
        ok = false;
    }
    ok = ok && writeAll(fd, bytes) && fault != WriteFault::FailedFlush && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && fault != WriteFault::FailedRename && ::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

bool fileExists(std::string_view devicePath)
{
    struct stat st;
    return ::stat(DeviceRoot::map(devicePath).c_str(), &st) == 0;
}

bool isExecutable(std::string_view devicePath)
{
    return ::access(DeviceRoot::map(devicePath).c_str(), X_OK) == 0;
}

bool isDirectory(std::string_view devicePath)
{
    struct stat st;
    return ::stat(DeviceRoot::map(devicePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectory(std::string_view devicePath, bool withIntermediateDirectories)
{
    std::error_code error;
    std::filesystem::path path = DeviceRoot::map(devicePath);
    if (g_writeFault.load() == WriteFault::ReadOnlyFolder)
        return std::filesystem::is_directory(path, error);
    if (withIntermediateDirectories) {
        std::filesystem::create_directories(path, error);
        return !error && std::filesystem::is_directory(path, error);
    }
    return std::filesystem::create_directory(path, error) || std::filesystem::is_directory(path, error);
}

bool removeItem(std::string_view devicePath)
{
    std::error_code error;
    auto removed = std::filesystem::remove_all(DeviceRoot::map(devicePath), error);
    return !error && removed > 0;
}

std::optional<std::vector<std::string>> contentsOfDirectory(std::string_view devicePath)
{
    std::error_code error;
    std::filesystem::directory_iterator iterator(DeviceRoot::map(devicePath), error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (; iterator != std::filesystem::directory_iterator(); iterator.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(iterator->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void setWriteFault(WriteFault fault) { g_writeFault = fault; }

}
