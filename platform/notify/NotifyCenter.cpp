#include "platform/notify/NotifyCenter.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"

#include <cctype>
#include <cerrno>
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
    std::vector<Observer> observers;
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
    std::string key(name);
    auto& state = names()[key];
    state.observers.push_back({ observer, callback });
    if (state.readFd >= 0)
        return;

    FileSystem::createDirectory(NotifyCenter::folder, true);
    std::string fifo = DeviceRoot::map(std::string(NotifyCenter::folder) + "/" + fifoPrefix(key) + std::to_string(::getpid()));
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        return;
    state.readFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Our own writer keeps the FIFO from reporting end-of-file between posts.
    state.keepAliveFd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (state.readFd < 0)
        return;
    RunLoop::main().addSource(state.readFd, 10, [key] { deliver(key); });
}

void CFNotificationCenterPostNotification(CFNotificationCenterRef, CFStringRef name, const void*, CFDictionaryRef, bool)
{
    if (!name)
        return;
    std::string folder = DeviceRoot::map(NotifyCenter::folder);
    std::string prefix = fifoPrefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        std::string file = entry->d_name;
        if (file.rfind(prefix, 0) != 0)
            continue;
        std::string path = folder + "/" + file;
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // No reader left: the observing process is gone.
            if (errno == ENXIO)
                ::unlink(path.c_str());
            continue;
        }
        char byte = 1;
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
        ::close(fd);
    }
    ::closedir(dir);
}

void NotifyCenter::deliverInProcess(CFStringRef name)
{
    if (name)
        callObservers(name);
}
