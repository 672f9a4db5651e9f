#include "platform/foundation/SystemLog.h"

#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {
std::string g_processName { "quillmoor" };
std::function<void(std::string_view)> g_sink;
}

void SystemLog::setProcessName(std::string_view name) { g_processName = name; }

void SystemLog::setSink(std::function<void(std::string_view)> sink) { g_sink = std::move(sink); }

void NSLog(std::string_view line)
{
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::string text(line);
    syslog(LOG_NOTICE, "%s", text.c_str());

    // One write() of a whole line with O_APPEND, so lines of the two hosts never interleave.
    std::string record = g_processName + ": " + text + "\n";
    // The log carries secrets (the Save line holds the pattern): it is the owner's alone, and
    // never written through a link or into a FIFO or device put in its place.
    int fd = ::open(DeviceRoot::map(SystemLog::filePath).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if ((st.st_mode & 077) != 0)
            ::fchmod(fd, st.st_mode & 0700);
        [[maybe_unused]] auto written = ::write(fd, record.data(), record.size());
    }
    ::close(fd);
}
