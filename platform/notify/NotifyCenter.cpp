#include "platform/notify/NotifyCenter.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct __CFNotificationCenter { };

namespace {

struct Observer {
    const void* observer;
    CFNotificationCallback callback;
};

struct NameState {
    int readFd { -1 };
    int keepAliveFd { -1 };
    // The FIFO's name in the notify folder, and how many times it was made: a channel made
    // again gets a new name, so that whatever took the old one is never removed.
    std::string file;
    int generation { 0 };
    std::vector<Observer> observers;
    // Why the channel could not be made at the last try (an errno), 0 when it was made or never
    // tried: a failure is logged once, not at every try.
    int failure { 0 };
};

std::map<std::string, NameState>& names()
{
    static std::map<std::string, NameState> table;
    return table;
}

// A notification name becomes part of a file name: keep it to safe characters.
std::string fileSafe(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    return out;
}

std::string fifoPrefix(std::string_view name) { return fileSafe(name) + "@"; }

// The notify folder, opened one part at a time from the device root without following a link,
// so that neither a post nor a channel ever lands outside the device root. With `make`, missing
// parts are made. -1, with errno set, when it cannot be had.
int openFolder(bool make)
{
    const std::string& root = DeviceRoot::path();
    int fd = ::open(root.empty() ? "/" : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string_view rest = NotifyCenter::folder;
    while (fd >= 0 && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string part(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash + 1);
        if (part.empty())
            continue;
        if (make)
            ::mkdirat(fd, part.c_str(), 0755);
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

bool isFIFO(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

void callObservers(const std::string& name)
{
    auto found = names().find(name);
    if (found == names().end())
        return;
    auto observers = found->second.observers;
    for (auto& o : observers)
        o.callback(CFNotificationCenterGetDarwinNotifyCenter(), const_cast<void*>(o.observer), name.c_str(), nullptr, nullptr);
}

void deliver(const std::string& name)
{
    auto& state = names()[name];
    char buffer[256];
    bool any = false;
    while (::read(state.readFd, buffer, sizeof buffer) > 0)
        any = true;
    // Posts that arrive together coalesce into one delivery, as on the device.
    if (any)
        callObservers(name);
}

// This process's FIFO for the name, in the notify folder. -1, with errno set, when it cannot be
// made (the folder cannot be made or is no folder, no space, no rights).
int makeFIFO(const std::string& file, int& keepAliveFd)
{
    int folder = openFolder(true);
    if (folder < 0)
        return -1;
    ::unlinkat(folder, file.c_str(), 0);
    int readFd = -1;
    if (::mkfifoat(folder, file.c_str(), 0600) == 0)
        readFd = ::openat(folder, file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (readFd >= 0 && !isFIFO(readFd)) {
        ::close(readFd);
        readFd = -1;
        errno = EEXIST;
    }
    // Our own writer keeps the FIFO from reporting end-of-file between posts.
    if (readFd >= 0)
        keepAliveFd = ::openat(folder, file.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    ::close(folder);
    errno = error;
    return readFd;
}

// True when the channel was made by this call.
bool openChannel(const std::string& name, NameState& state)
{
    if (state.readFd >= 0)
        return false;
    state.file = fifoPrefix(name) + std::to_string(::getpid()) + (state.generation ? "." + std::to_string(state.generation) : "");
    state.readFd = makeFIFO(state.file, state.keepAliveFd);
    if (state.readFd < 0) {
        int error = errno;
        if (error != state.failure)
            NSLog("notify: no channel for " + name + " (" + std::strerror(error) + "): its notifications are missed until it can be made");
        state.failure = error;
        return false;
    }
    if (state.failure != 0)
        NSLog("notify: the channel for " + name + " is made");
    state.failure = 0;
    RunLoop::main().addSource(state.readFd, 10, [name] { deliver(name); });
    return true;
}

// True while the FIFO at the channel's name is still the one this process reads: the notify
// folder may be emptied or the FIFO replaced under a running observer, and a post would then
// never reach it.
bool isChannelInPlace(const NameState& state)
{
    struct stat own, named;
    if (::fstat(state.readFd, &own) != 0)
        return false;
    int folder = openFolder(false);
    if (folder < 0)
        return false;
    bool same = ::fstatat(folder, state.file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino;
    ::close(folder);
    return same;
}

void closeChannel(NameState& state)
{
    RunLoop::main().removeSource(state.readFd);
    ::close(state.readFd);
    if (state.keepAliveFd >= 0)
        ::close(state.keepAliveFd);
    state.readFd = -1;
    state.keepAliveFd = -1;
    ++state.generation;
}

// Before the loop serves anything: a channel lost since the last look is made again, and one
// that could not be made is tried again. Its observers are then called once, since the posts
// meanwhile never reached this process.
void keepChannels()
{
    for (auto& [name, state] : names()) {
        if (state.readFd >= 0 && !isChannelInPlace(state)) {
            NSLog("notify: the channel for " + name + " is gone from the notify folder; it is made again");
            closeChannel(state);
        }
        if (openChannel(name, state))
            callObservers(name);
    }
}

}

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter()
{
    static __CFNotificationCenter center;
    return &center;
}

void CFNotificationCenterAddObserver(CFNotificationCenterRef, const void* observer, CFNotificationCallback callback, CFStringRef name,
    const void*, CFNotificationSuspensionBehavior)
{
    if (!callback || !name)
        return;
    static bool watching = false;
    if (!watching) {
        RunLoop::main().addObserver(keepChannels);
        watching = true;
    }
    std::string key(name);
    auto& state = names()[key];
    state.observers.push_back({ observer, callback });
    openChannel(key, state);
}

void CFNotificationCenterPostNotification(CFNotificationCenterRef, CFStringRef name, const void*, CFDictionaryRef, bool)
{
    if (!name)
        return;
    int folder = openFolder(false);
    if (folder < 0)
        return;
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    std::string prefix = fifoPrefix(name);
    while (dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name).rfind(prefix, 0) != 0)
            continue;
        // Only a FIFO is written to: never a link (it may lead out of the device root), a plain
        // file or a device. Opening never blocks and never follows a link.
        struct stat st;
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISFIFO(st.st_mode))
            continue;
        int fd = ::openat(folder, entry->d_name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // No reader left: the observing process is gone.
            if (errno == ENXIO)
                ::unlinkat(folder, entry->d_name, 0);
            continue;
        }
        // Checked again on what was opened: the name may have been replaced in between.
        if (isFIFO(fd)) {
            char byte = 1;
            [[maybe_unused]] auto written = ::write(fd, &byte, 1);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

namespace NotifyCenter {

bool openPendingChannels()
{
    bool made = false;
    for (auto& [name, state] : names())
        made = openChannel(name, state) || made;
    return made;
}

void deliverInProcess(CFStringRef name)
{
    if (name)
        callObservers(name);
}

}
