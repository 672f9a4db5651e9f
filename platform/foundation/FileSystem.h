#pragma once

#include "platform/foundation/ReadLimits.h"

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

// Where a device kept from one run to the next lives, by the XDG rules: $XDG_DATA_HOME/NAME,
// else $HOME/.local/share/NAME. A relative XDG_DATA_HOME is ignored, as those rules say, and so
// is a relative HOME. With neither there is no folder that is surely the user's own (a guessed
// one, in /tmp say, could be another user's): nullopt, and `why` says what to do.
std::optional<std::string> keptFolder(std::string_view name, std::string& why);
// Makes a device root (with its parents) or takes the one there, and keeps it its owner's
// alone: mode 0700, since it holds the stores, the pattern and the system log. False, with the
// reason, when it cannot be made or is not a folder of this user.
bool prepare(const std::string& hostDirectory, std::string& why);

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

// The identity of the entry itself: a symbolic link is not followed, as readers don't follow it.
std::optional<FileIdentity> identity(std::string_view devicePath);

// Why a file was not read. Every reader turns such a file away the same way it treats a missing
// one, and a caller that logs says the reason with refusalText.
enum class ReadRefusal {
    Missing,
    SymbolicLink,
    NotRegularFile,
    TooLarge,
    NotPermitted,
    Failed,
};
// "not a regular file", "larger than 4194304 bytes", ... for a log line.
std::string refusalText(ReadRefusal, std::size_t maximumBytes);

struct FileRead {
    // The bytes and the identity of exactly those bytes (fstat of the open file), or the reason.
    std::string bytes;
    FileIdentity identity;
    std::optional<ReadRefusal> refusal;
    explicit operator bool() const { return !refusal; }
};

// The one way every reader opens a file (property lists, defaults, pictures, the app registry,
// resources). It never blocks: a FIFO, a socket or a device in the file's place is turned away
// at once, and so is a symbolic link, a directory and a file over maximumBytes, before a byte
// is read. Pictures read with ReadLimits::pictureFileBytes.
FileRead readRegularFile(std::string_view devicePath, std::size_t maximumBytes);
// The same, for callers that need only the bytes: nullopt on any refusal.
std::optional<std::string> readFile(std::string_view devicePath, std::size_t maximumBytes = ReadLimits::otherFileBytes);
// The same two for a file of this machine rather than of the device (a scenario, a picture or
// fixture it names), but a symbolic link is followed: such files are the user's own.
FileRead readLocalRegularFile(const std::string& machinePath, std::size_t maximumBytes);
std::optional<std::string> readLocalFile(const std::string& machinePath, std::size_t maximumBytes = ReadLimits::otherFileBytes);

// Who may read a written file. A file that holds a secret (a pattern, a password, when apps
// were unlocked) is the owner's alone, whatever the umask of the writer.
enum class FileAccess {
    Everyone, // 0644
    OwnerOnly, // 0600
};

// Temporary file in the same folder, write, fsync, rename, fsync of the folder. On failure the
// old file stays whole and no temporary file is left behind. A temporary file of the same target
// left by a writer that was killed is removed first. The written file gets exactly the access
// asked for.
bool writeFileAtomically(std::string_view devicePath, std::string_view bytes, FileAccess = FileAccess::Everyone);
// The name a temporary file of writeFileAtomically starts with, for a target file name.
std::string temporaryPrefix(std::string_view fileName);
// File times come from a coarse clock, so a file changed shortly before it was read could change
// again without its identity changing. True when the identity, read at readStart (on the clock
// of realTimeNanoseconds), is older than this window: only then may it stand for the contents.
inline constexpr std::chrono::milliseconds recentChangeWindow { 50 };
bool isSettled(const FileIdentity&, std::int64_t readStart);
std::int64_t realTimeNanoseconds();
bool fileExists(std::string_view devicePath);
// A named pipe, and a symbolic link to `target` (a device path is mapped, anything else is taken
// as it stands): the files a hostile hand could place where a reader expects a file.
bool makeFifo(std::string_view devicePath);
bool makeSymbolicLink(std::string_view devicePath, std::string_view target);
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
// (the last also refuses new directories), or as memory running out before the first byte
// would (NoMemory: std::bad_alloc is thrown). Faults that the machine cannot make for real,
// for one (root writes into any folder), are made here.
enum class WriteFault {
    None,
    NoSpace,
    FailedFlush,
    FailedRename,
    ReadOnlyFolder,
    NoMemory,
};
void setWriteFault(WriteFault);

// Test hook, the read side: while set for a device path, every read of that file fails, as an
// unreadable file would (Unreadable) or as memory running out while reading it would
// (NoMemory: std::bad_alloc is thrown). Its identity fails the same way, so a remembered parse
// of the file is not used either. None ends it for that path.
enum class ReadFault {
    None,
    Unreadable,
    NoMemory,
};
void setReadFault(std::string_view devicePath, ReadFault);

}
