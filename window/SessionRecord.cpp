/*
 * Keeps the scenario being recorded as a queue of entries, each either a finished line or a
 * reserved place waiting for its text, and after each change writes out the finished entries at
 * the front. line adds an action, preceded by a clock advance when enough time has built up
 * through markAction. reserve and fill hold a place and later complete it. The destructor drops
 * places still empty and writes the rest.
 */
#include "window/SessionRecord.h"

#include "hosts/common/ControlLine.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::optional<SessionRecord> SessionRecord::open(const std::filesystem::path& path, std::string& why)
{
    // Not through a link (another user could point it at a file of yours), not onto a FIFO or
    // a device (which would block or never end); emptied only once known to be a plain file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot record to " + path.string() + ": "
            + (errno == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "cannot record to " + path.string() + ": it is not a regular file";
        return std::nullopt;
    }
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        why = "cannot record to " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    SessionRecord record(fd);
    record.line("# Recorded with quillmoor play: what a person did, with the screen after each action.");
    // The heading is not an action, so the time before the first action is not written as a pause.
    record.m_hasLines = false;
    return record;
}

SessionRecord::SessionRecord(int fd)
    : m_fd(fd)
    , m_lastAction(std::chrono::steady_clock::now())
{
}

SessionRecord::SessionRecord(SessionRecord&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_entries(std::move(other.m_entries))
    , m_nextPlace(other.m_nextPlace)
    , m_hasLines(other.m_hasLines)
    , m_pendingPause(other.m_pendingPause)
    , m_lastAction(other.m_lastAction)
{
}

SessionRecord& SessionRecord::operator=(SessionRecord&& other) noexcept
{
    if (this != &other) {
        // The file this record held is closed before it takes the other's.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_entries = std::move(other.m_entries);
        m_nextPlace = other.m_nextPlace;
        m_hasLines = other.m_hasLines;
        m_pendingPause = other.m_pendingPause;
        m_lastAction = other.m_lastAction;
    }
    return *this;
}

SessionRecord::~SessionRecord()
{
    if (m_fd < 0)
        return;
    // Places never filled (a host that ended first) are dropped; what follows them is kept.
    for (auto& entry : m_entries)
        if (!entry.text)
            entry.text = "";
    writeReady();
    ::close(m_fd);
}

void SessionRecord::markAction()
{
    auto now = std::chrono::steady_clock::now();
    // Time since the last action is added to what is pending, so several marks before one line add
    // up.
    m_pendingPause += std::chrono::duration<double>(now - m_lastAction).count();
    m_lastAction = now;
}

void SessionRecord::line(const std::string& text)
{
    // The pause before an action is written only when an action follows it.
    if (m_pendingPause >= recordedPause && m_hasLines)
        m_entries.push_back({ 0, "clock advance " + ControlLine::format(std::round(m_pendingPause * 10) / 10) });
    m_pendingPause = 0;
    m_hasLines = true;
    m_entries.push_back({ 0, text });
    writeReady();
}

std::size_t SessionRecord::reserve()
{
    // The time before a reserved place is not counted toward the next pause.
    m_lastAction = std::chrono::steady_clock::now();
    m_entries.push_back({ m_nextPlace, std::nullopt });
    // Places start at 1, and line entries carry 0 with their text already set, so fill only ever
    // matches a reserved place.
    return m_nextPlace++;
}

void SessionRecord::fill(std::size_t place, const std::string& text)
{
    // An unknown or already filled place changes nothing, but the queue is still flushed.
    for (auto& entry : m_entries)
        if (entry.place == place && !entry.text)
            entry.text = text;
    writeReady();
}

void SessionRecord::writeReady()
{
    std::string ready;
    // Stops at the first unfilled place, so the lines after it wait and the file keeps their
    // order. Empty texts are dropped.
    while (!m_entries.empty() && m_entries.front().text) {
        if (!m_entries.front().text->empty())
            ready += *m_entries.front().text + "\n";
        m_entries.pop_front();
    }
    for (size_t done = 0; done < ready.size() && m_fd >= 0;) {
        ssize_t n = ::write(m_fd, ready.data() + done, ready.size() - done);
        // An interrupted write is retried. On any other error or a zero-byte write, the rest of
        // this batch is neither written nor kept.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}
