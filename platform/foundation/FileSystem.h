#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The device root: every absolute device path ("/var/mobile/...") lives under one folder of
// this machine, chosen per run. On a device the mapping would be the identity.
namespace DeviceRoot {

void setPath(std::string hostDirectory);
const std::string& path();
// The host path of a device path. A relative path is taken as it is; ".." never climbs
// above the device root.
std::string map(std::string_view devicePath);

}

// What tells two versions of a file apart without reading it. An atomic replacement always
// changes the inode; an edit in place changes size or the nanosecond times.
struct FileIdentity {
    dev_t device { 0 };
    ino_t inode { 0 };
    off_t size { 0 };
    std::int64_t mtimeNanoseconds { 0 };
    std::int64_t ctimeNanoseconds { 0 };
    bool operator==(const FileIdentity&) const = default;
};

namespace FileSystem {

std::optional<FileIdentity> identity(std::string_view devicePath);
// File times come from a coarse clock, so a file changed shortly before it was read could change
// again without its identity changing. True when the identity, read at readStart (on the clock
// of realTimeNanoseconds), is older than this window: only then may it stand for the contents.
inline constexpr std::chrono::milliseconds recentChangeWindow { 50 };
bool isSettled(const FileIdentity&, std::int64_t readStart);
std::int64_t realTimeNanoseconds();
// The whole file, or nullopt when it is missing or cannot be read (a directory, no rights).
std::optional<std::string> readFile(std::string_view devicePath);
// The file's bytes together with the identity of exactly those bytes (fstat of the open file).
std::optional<std::pair<std::string, FileIdentity>> readFileWithIdentity(std::string_view devicePath);
// Temporary file in the same folder, write, fsync, rename. On failure the old file stays whole
// and no temporary file is left behind.
bool writeFileAtomically(std::string_view devicePath, std::string_view bytes);
bool fileExists(std::string_view devicePath);
// A file this process may run, or a directory it may enter and search.
bool isExecutable(std::string_view devicePath);
bool isDirectory(std::string_view devicePath);
bool createDirectory(std::string_view devicePath, bool withIntermediateDirectories);
// Removes a file, or a directory with everything in it. False when there was nothing to remove.
bool removeItem(std::string_view devicePath);
// Names of the entries of a directory, sorted; nullopt when it cannot be listed.
std::optional<std::vector<std::string>> contentsOfDirectory(std::string_view devicePath);

// Test hook: while set, every writeFileAtomically fails at the given step, the way a full
// disk, a failing flush, a failing rename or a folder this process may not write into would
// (the last also refuses new directories). Faults that the machine cannot make for real, for
// one (root writes into any folder), are made here.
enum class WriteFault {
    None,
    NoSpace,
    FailedFlush,
    FailedRename,
    ReadOnlyFolder,
};
void setWriteFault(WriteFault);

}
