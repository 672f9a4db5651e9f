/*
 * Runs one host process and talks to it over two pipes without blocking the GLib main loop. start
 * opens the log and spawns the binary with that log as its standard error, and with the frame
 * memory as descriptor inheritedFrame when one is given. It then watches the output pipe. send
 * appends a line to m_unsent and a Waiting entry; flushWrites drains m_unsent and falls back to a
 * G_IO_OUT watch when the pipe is full. readAvailable splits replies with the LineReader, and
 * handleLine matches each ok or fail reply, after the host's ready line, to the oldest Waiting
 * entry. fail can come from a bad line, a closed output or check's deadlines; it stops the process
 * and reports through ended once.
 */
#include "window/HostLink.h"

#include "sim/HostProcess.h"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The log: appended to, never through a link, 0600 whatever was there before.
int openLog(const std::filesystem::path& path)
{
    // With no log path the host's standard error is discarded.
    if (path.empty())
        return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // O_NOFOLLOW refuses a symbolic link at the path. O_NONBLOCK keeps a FIFO at that path from
    // blocking the open, and the regular-file check then rejects it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info { };
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0)
        ::fchmod(fd, 0600);
    return fd;
}

}

HostLink::HostLink(Options options)
    : m_options(std::move(options))
{
}

HostLink::~HostLink() { stop(false); }

bool HostLink::start(std::string& why)
{
    // A host gone while we write to it must fail the write, not end the window.
    ::signal(SIGPIPE, SIG_IGN);
    // A log that cannot be opened stops the start before any process exists.
    int log = openLog(m_options.log);
    if (log < 0) {
        why = "cannot write the log " + m_options.log.string();
        return false;
    }
    // Each pair maps a descriptor of this process to the number the host sees: the log becomes its
    // standard error.
    std::vector<std::pair<int, int>> handedOver { { log, STDERR_FILENO } };
    // The frame's descriptor is numbered 10 or above, so it never lands on one of the pipes.
    if (m_options.frameMemory >= 0)
        handedOver.push_back({ m_options.frameMemory, inheritedFrame });
    auto spawned = HostProcess::spawn(m_options.binary, m_options.arguments, handedOver, why);
    ::close(log);
    // This process's copy of the log is closed whether or not the spawn succeeded.
    if (!spawned)
        return false;
    // Both pipes are made non-blocking next, so a full pipe or an empty one gives EAGAIN instead
    // of stalling the window.
    m_pid = spawned->pid;
    m_input = spawned->input;
    m_output = spawned->output;
    ::fcntl(m_input, F_SETFL, ::fcntl(m_input, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
    // check measures the start deadline from this moment.
    m_started = std::chrono::steady_clock::now();
    // HUP and ERR are watched too, so a closed pipe wakes readAvailable, whose zero-byte read then
    // ends the link.
    m_readSource = g_unix_fd_add(
        m_output, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), +[](int fd, GIOCondition condition, gpointer self) -> gboolean { return onReadable(fd, condition, self); }, this);
    return true;
}

// A line is refused before start, after the link has ended, with maxOutstanding answers pending,
// or when it holds a newline; the answer is then never called.
bool HostLink::send(const std::string& line, Answer answer)
{
    // One line is one command: a newline inside would send the host a second one.
    if (m_pid <= 0 || m_ended || m_waiting.size() >= maxOutstanding || line.find('\n') != std::string::npos)
        return false;
    m_unsent += line;
    m_unsent += '\n';
    // check compares this send time with answerDeadline; before ready, handleLine resets it.
    m_waiting.push_back({ std::move(answer), std::chrono::steady_clock::now() });
    flushWrites();
    return true;
}

void HostLink::flushWrites()
{
    // Writes as much as the pipe takes; a partial write leaves the rest at the front of m_unsent
    // for the next turn.
    while (!m_unsent.empty() && m_input >= 0) {
        ssize_t n = ::write(m_input, m_unsent.data(), m_unsent.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The pipe is full (a host that stopped reading): go on when it has room.
            if (!m_writeSource)
                m_writeSource = g_unix_fd_add(
                    m_input, G_IO_OUT, +[](int fd, GIOCondition condition, gpointer self) -> gboolean { return onWritable(fd, condition, self); }, this);
            return;
        }
        if (n < 0) {
            // The host closed its end; its output's end tells how it ended.
            m_unsent.clear();
            return;
        }
        // For example, 100 bytes unsent and a 60-byte write leave 40 bytes, tried again at once.
        m_unsent.erase(0, static_cast<size_t>(n));
    }
    // Everything is written, so a leftover G_IO_OUT watch would only wake the loop for nothing.
    if (m_writeSource) {
        g_source_remove(m_writeSource);
        m_writeSource = 0;
    }
}

int HostLink::onWritable(int, unsigned, void* self)
{
    auto& link = *static_cast<HostLink*>(self);
    // Returning G_SOURCE_REMOVE ends this watch, so its id is cleared first; flushWrites may add a
    // fresh one if the pipe fills again.
    link.m_writeSource = 0;
    link.flushWrites();
    return G_SOURCE_REMOVE;
}

int HostLink::onReadable(int, unsigned, void* self)
{
    auto& link = *static_cast<HostLink*>(self);
    link.readAvailable();
    // The watch lives as long as the output pipe is open; readAvailable closes it on end of file
    // or a read error.
    if (link.m_output >= 0)
        return G_SOURCE_CONTINUE;
    link.m_readSource = 0;
    return G_SOURCE_REMOVE;
}

void HostLink::readAvailable()
{
    char buffer[8192];
    // Reads until the pipe is empty (EAGAIN) or closed, then handles each complete line gathered.
    for (;;) {
        ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            ::close(m_output);
            m_output = -1;
            break;
        }
        m_received.append(std::string_view(buffer, static_cast<size_t>(n)));
    }
    std::string line;
    // Stops once the link has ended, so no line reaches answers that fail has already dropped.
    for (LineReader::Status status; !m_ended && (status = m_received.next(line)) != LineReader::Status::None;) {
        // A host that prints without end of line would otherwise be held for ever.
        if (status == LineReader::Status::TooLong) {
            fail(m_options.name + " host sent a line longer than " + std::to_string(ReplyFrame::maximumLineBytes) + " bytes");
            return;
        }
        // A host printing CRLF still gives the bare line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        handleLine(line);
    }
    // Output closed with no earlier failure means the host is ending; describeExit says how.
    if (m_output < 0 && !m_ended)
        fail(m_options.name + " host " + describeExit());
}

void HostLink::handleLine(const std::string& line)
{
    auto framed = ReplyFrame::read(line);
    // Output lines reach output at any time, even before ready.
    if (framed.kind == ReplyFrame::Kind::Output) {
        if (output)
            output(framed.text);
        return;
    }
    // Before ready only ready or fail count; any other line is dropped.
    if (!m_ready) {
        if (framed.kind == ReplyFrame::Kind::Ready) {
            m_ready = true;
            // Lines queued while it started are timed from now.
            auto now = std::chrono::steady_clock::now();
            // Otherwise the start-up time would count against answerDeadline for lines sent while
            // the host was starting.
            for (auto& waiting : m_waiting)
                waiting.sent = now;
        } else if (framed.kind == ReplyFrame::Kind::Fail) {
            fail(m_options.name + " host cannot start: " + (framed.text.empty() ? std::string("no reason given") : framed.text));
        }
        return;
    }
    bool ok = framed.kind == ReplyFrame::Kind::Ok;
    // Other kinds after ready are ignored and consume no waiting answer.
    if (!ok && framed.kind != ReplyFrame::Kind::Fail)
        return;
    if (m_waiting.empty())
        return;
    // Replies pair with lines strictly in order, so the host must answer once per line. The entry
    // is taken off the queue before its callback runs, so the callback may send again.
    auto waiting = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (waiting.answer)
        waiting.answer(ok, ok ? std::string() : (framed.text.empty() ? std::string("failed") : framed.text));
}

void HostLink::closeInput()
{
    // Closing the input also ends any pending write; whatever is left in m_unsent can no longer go
    // out.
    if (m_writeSource) {
        g_source_remove(m_writeSource);
        m_writeSource = 0;
    }
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

void HostLink::check()
{
    if (m_pid <= 0 || m_ended)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!m_ready) {
        // startDeadline counts from start and is shown in whole seconds, so 10000 ms reads as 10
        // s.
        if (now - m_started > m_options.startDeadline)
            fail(m_options.name + " host did not start within " + std::to_string(m_options.startDeadline.count() / 1000) + " s");
        return;
    }
    // Only the oldest line is timed: answers come in order, so it is the one that has waited
    // longest.
    if (!m_waiting.empty() && now - m_waiting.front().sent > m_options.answerDeadline)
        fail(m_options.name + " host stopped answering for " + std::to_string(m_options.answerDeadline.count() / 1000) + " s");
}

void HostLink::fail(const std::string& why)
{
    // ended is reported a single time even when several paths notice the end.
    if (m_ended)
        return;
    m_ended = true;
    // stop(true) kills without waiting; pending answers are then dropped, never called.
    stop(true);
    m_waiting.clear();
    if (ended)
        ended(why);
}

std::string HostLink::describeExit()
{
    // The loop below tries waitpid up to ten times, 5 ms apart, blocking the main loop for at most
    // about 50 ms.
    if (m_pid <= 0)
        return "is not running";
    // Its output closed: it is ending. A moment for it to finish before it is made to.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Reaped here, so stop later has no process left to wait for.
            m_pid = -1;
            return "died: " + HostProcess::describeStatus(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Still running after the wait; stop, reached through fail, kills it.
    return "closed its output";
}

void HostLink::stop(bool kill)
{
    if (m_readSource) {
        g_source_remove(m_readSource);
        m_readSource = 0;
    }
    closeInput();
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
    if (m_pid > 0) {
        // Without kill, stop waits up to about 50 ms for an exit after the input closed; with kill
        // it goes straight to SIGKILL.
        int status = 0;
        bool gone = false;
        // End of input asks a healthy host to exit; one that hangs or is stopped is killed.
        for (int attempt = 0; !kill && attempt < 10 && !gone; ++attempt) {
            gone = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The blocking waitpid after SIGKILL reaps the process, so no zombie is left.
        if (!gone) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
}
