#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {
std::string g_root;
std::atomic<FileSystem::WriteFault> g_writeFault { FileSystem::WriteFault::None };

// Keyed by host path; the flag keeps reads free of the lock while no fault is set.
std::atomic<bool> g_anyReadFault { false };
std::mutex g_readFaultMutex;
std::map<std::string, FileSystem::ReadFault, std::less<>> g_readFaults;

// False when a read fault makes this file unreadable; throws when it makes memory run out.
bool passesReadFault(const std::string& hostPath)
{
    if (!g_anyReadFault.load())
        return true;
    std::lock_guard lock(g_readFaultMutex);
    auto found = g_readFaults.find(hostPath);
    if (found == g_readFaults.end())
        return true;
    if (found->second == FileSystem::ReadFault::NoMemory)
        throw std::bad_alloc();
    return false;
}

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

FileSystem::ReadRefusal openRefusal(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileSystem::ReadRefusal::Missing;
    case ELOOP:
        return FileSystem::ReadRefusal::SymbolicLink;
    case EACCES:
    case EPERM:
        return FileSystem::ReadRefusal::NotPermitted;
    case ENXIO:
    case EISDIR:
        return FileSystem::ReadRefusal::NotRegularFile;
    default:
        return FileSystem::ReadRefusal::Failed;
    }
}

std::pair<std::string, std::string> splitPath(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1) };
}

// A temporary file is held locked by its writer for as long as it lives, so that another
// writer tells a live writer's file from one a killed writer left: the kernel drops the lock
// with the process. Returns the open file and fills in `path`, or -1.
int createLockedTemporary(std::string& path)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string candidate = path;
        int fd = ::mkostemp(candidate.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st;
        // Between creation and lock another writer may take the file for a leftover and
        // remove it: start again with a new one.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            path = std::move(candidate);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Removes the temporary files of `name` that no living writer holds.
void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    std::string prefix = FileSystem::temporaryPrefix(name);
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (dirent* entry = ::readdir(directory)) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) != prefix)
            continue;
        int fd = ::openat(::dirfd(directory), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::fstatat(::dirfd(directory), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(directory);
}

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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
    // One allocation: every file operation of the home screen maps its path.
    std::string path;
    path.reserve(g_root.size() + devicePath.size());
    path.append(g_root).append(devicePath);
    return path;
}

std::optional<std::string> keptFolder(std::string_view name, std::string& why)
{
    auto absolute = [](const char* variable) -> std::optional<std::string> {
        const char* value = std::getenv(variable);
        if (!value || value[0] != '/')
            return std::nullopt;
        return std::string(value);
    };
    if (auto data = absolute("XDG_DATA_HOME"))
        return *data + "/" + std::string(name);
    if (auto home = absolute("HOME"))
        return *home + "/.local/share/" + std::string(name);
    why = "no folder of your own to keep the device in: neither XDG_DATA_HOME nor HOME is set to an absolute path; set one, or name the device folder with --root DIR";
    return std::nullopt;
}

bool prepare(const std::string& hostDirectory, std::string& why)
{
    std::error_code error;
    std::filesystem::create_directories(hostDirectory, error);
    // The folder itself, not where a link would lead: a link here is someone's redirection.
    struct stat st;
    if (::lstat(hostDirectory.c_str(), &st) != 0) {
        why = "cannot make the device folder " + hostDirectory + ": " + (error ? error.message() : std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "the device folder " + hostDirectory + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = "the device folder " + hostDirectory + " belongs to another user";
        return false;
    }
    if ((st.st_mode & 07777) != 0700 && ::chmod(hostDirectory.c_str(), 0700) != 0) {
        why = "cannot keep the device folder " + hostDirectory + " to its owner: " + std::strerror(errno);
        return false;
    }
    return true;
}

}

namespace FileSystem {

std::optional<FileIdentity> identity(std::string_view devicePath)
{
    std::string path = DeviceRoot::map(devicePath);
    struct stat st;
    if (!passesReadFault(path) || ::lstat(path.c_str(), &st) != 0)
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

std::string refusalText(ReadRefusal refusal, std::size_t maximumBytes)
{
    switch (refusal) {
    case ReadRefusal::Missing:
        return "no such file";
    case ReadRefusal::SymbolicLink:
        return "a symbolic link";
    case ReadRefusal::NotRegularFile:
        return "not a regular file";
    case ReadRefusal::TooLarge:
        return "larger than " + std::to_string(maximumBytes) + " bytes";
    case ReadRefusal::NotPermitted:
        return "not permitted";
    case ReadRefusal::Failed:
        break;
    }
    return "read failed";
}

namespace {

FileRead refusedRead(ReadRefusal why)
{
    FileRead read;
    read.refusal = why;
    return read;
}

std::optional<std::string> bytesOf(FileRead&& read)
{
    if (!read)
        return std::nullopt;
    return std::move(read.bytes);
}

FileRead readRegularPath(const std::string& path, std::size_t maximumBytes, int flags)
{
    FileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) {
        result.refusal = openRefusal(errno);
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        result.refusal = ReadRefusal::Failed;
    else if (!S_ISREG(st.st_mode))
        result.refusal = ReadRefusal::NotRegularFile;
    else if (static_cast<std::uint64_t>(st.st_size) > maximumBytes)
        result.refusal = ReadRefusal::TooLarge;
    if (result.refusal) {
        ::close(fd);
        return result;
    }
    // The file may grow while it is read: one byte past the limit is enough to know.
    std::string& bytes = result.bytes;
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maximumBytes)
                break;
            bytes.resize(std::min(bytes.size() + 65536, maximumBytes + 1));
        }
        size_t wanted = bytes.size() - filled;
        ssize_t n = ::read(fd, bytes.data() + filled, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.refusal = ReadRefusal::Failed;
            break;
        }
        filled += static_cast<size_t>(n);
        // A regular file gives less than asked only at its end, so no read has to come back
        // empty to say so. Files that report no size (the kernel's own) are read to the end.
        if (n == 0 || (static_cast<size_t>(n) < wanted && st.st_size > 0))
            break;
    }
    ::close(fd);
    if (!result.refusal && filled > maximumBytes)
        result.refusal = ReadRefusal::TooLarge;
    if (result.refusal) {
        bytes = {};
        return result;
    }
    bytes.resize(filled);
    result.identity = identityOf(st);
    return result;
}

}

FileRead readRegularFile(std::string_view devicePath, std::size_t maximumBytes)
{
    std::string path = DeviceRoot::map(devicePath);
    if (!passesReadFault(path))
        return refusedRead(ReadRefusal::Failed);
    return readRegularPath(path, maximumBytes, O_NOFOLLOW);
}

FileRead readLocalRegularFile(const std::string& machinePath, std::size_t maximumBytes)
{
    // The system would end the name at a NUL byte and read another file.
    if (machinePath.find('\0') != std::string::npos)
        return refusedRead(ReadRefusal::Missing);
    return readRegularPath(machinePath, maximumBytes, 0);
}

std::optional<std::string> readFile(std::string_view devicePath, std::size_t maximumBytes)
{
    return bytesOf(readRegularFile(devicePath, maximumBytes));
}

std::optional<std::string> readLocalFile(const std::string& machinePath, std::size_t maximumBytes)
{
    return bytesOf(readLocalRegularFile(machinePath, maximumBytes));
}

std::string temporaryPrefix(std::string_view fileName)
{
    return std::string(fileName) + ".tmp-";
}

bool writeFileAtomically(std::string_view devicePath, std::string_view bytes, FileAccess access)
{
    std::string target = DeviceRoot::map(devicePath);
    WriteFault fault = g_writeFault.load();
    if (fault == WriteFault::NoMemory)
        throw std::bad_alloc();
    if (fault == WriteFault::ReadOnlyFolder)
        return false;
    auto [folder, name] = splitPath(target);
    removeStaleTemporaries(folder, name);
    std::string temporary = folder + "/" + temporaryPrefix(name) + "XXXXXX";
    int fd = createLockedTemporary(temporary);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, access == FileAccess::OwnerOnly ? 0600 : 0644) == 0;
    if (fault == WriteFault::NoSpace) {
        // A full disk takes part of the bytes, then refuses the rest.
        writeAll(fd, bytes.substr(0, bytes.size() / 2));
        ok = false;
    }
    ok = ok && writeAll(fd, bytes) && fault != WriteFault::FailedFlush && ::fsync(fd) == 0;
    if (ok && fault != WriteFault::FailedRename && ::rename(temporary.c_str(), target.c_str()) == 0) {
        // The rename is only lasting once the folder is flushed; until then a power cut could
        // bring back the old file or neither.
        syncFolder(folder);
        ::close(fd);
        return true;
    }
    ::unlink(temporary.c_str());
    ::close(fd);
    return false;
}

bool fileExists(std::string_view devicePath)
{
    struct stat st;
    return ::stat(DeviceRoot::map(devicePath).c_str(), &st) == 0;
}

bool makeFifo(std::string_view devicePath)
{
    return ::mkfifo(DeviceRoot::map(devicePath).c_str(), 0644) == 0;
}

bool makeSymbolicLink(std::string_view devicePath, std::string_view target)
{
    return ::symlink(DeviceRoot::map(target).c_str(), DeviceRoot::map(devicePath).c_str()) == 0;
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

void setReadFault(std::string_view devicePath, ReadFault fault)
{
    std::lock_guard lock(g_readFaultMutex);
    if (fault == ReadFault::None)
        g_readFaults.erase(DeviceRoot::map(devicePath));
    else
        g_readFaults[DeviceRoot::map(devicePath)] = fault;
    g_anyReadFault = !g_readFaults.empty();
}

}
