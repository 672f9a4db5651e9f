/*
 * Runs one host as a child process behind two pipes and trades framed lines with it. spawn makes
 * the pipes and starts the binary. start wraps spawn and reads until the host's ready frame. send
 * writes one line and reads until an ok or fail frame. readLine buffers bytes through the
 * LineReader and polls against a deadline. describeDeath, kill and terminate share m_pid, m_input
 * and m_output, and each resets a field to -1 or null once it is released, so a later call skips
 * what is already gone.
 */
#include "sim/HostProcess.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/ReplyFrame.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn is handed the driver's own environment, so the host inherits it unchanged.
extern char** environ;

// Checks for a signal before a normal exit. A child that called exit(3) gives "exited with status
// 3", and any other status, such as a stopped child, gives just "ended".
std::string HostProcess::describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

std::optional<HostProcess::Spawned> HostProcess::spawn(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
    const std::vector<std::pair<int, int>>& handedOver, std::string& why)
{
    // Close-on-exec everywhere, so that one host never holds the other's pipes open.
    int toHost[2];
    int fromHost[2];
    if (::pipe2(toHost, O_CLOEXEC) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    // If the second pipe cannot be made, both ends of the first are closed so no descriptor is
    // left open.
    if (::pipe2(fromHost, O_CLOEXEC) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(toHost[0]);
        ::close(toHost[1]);
        return std::nullopt;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not carry close-on-exec, so the child keeps the pipe ends as
    // its stdin and stdout while the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, toHost[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromHost[1], STDOUT_FILENO);
    // The file actions run in order after the two stdio dups, so a pair whose `to` is 0 or 1 would
    // replace that pipe.
    for (auto [from, to] : handedOver)
        posix_spawn_file_actions_adddup2(&actions, from, to);

    // argv[0] is the binary path. The strings stay in argvStrings so the char pointers remain
    // valid through posix_spawn, and argv ends with the null entry exec needs.
    std::vector<std::string> argvStrings { binary.string() };
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, which is why strerror is
    // given spawnError.
    int spawnError = ::posix_spawn(&pid, argvStrings.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toHost[0]);
    ::close(fromHost[1]);
    // The child's ends are closed above whether or not the spawn worked. Closing this process's
    // copy of the host's stdout write end is what lets a read see end-of-file once the host exits.
    if (spawnError != 0) {
        ::close(toHost[1]);
        ::close(fromHost[0]);
        why = "cannot start " + binary.string() + ": " + std::strerror(spawnError);
        return std::nullopt;
    }
    return Spawned { pid, toHost[1], fromHost[0] };
}

std::unique_ptr<HostProcess> HostProcess::start(std::string name, const std::filesystem::path& binary,
    const std::vector<std::string>& arguments, OutputHandler output, std::string& whyNot, std::chrono::milliseconds timeout)
{
    // A host that dies while we write to it must fail the file, not end the driver.
    ::signal(SIGPIPE, SIG_IGN);

    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable path is reported as "not
    // built".
    if (!std::filesystem::is_regular_file(binary, error)) {
        whyNot = "no " + name + " host: " + binary.string() + " is not built";
        return nullptr;
    }

    auto spawned = spawn(binary, arguments, {}, whyNot);
    if (!spawned)
        return nullptr;
    // The constructor is private, so the object is made with new here rather than through
    // make_unique.
    std::unique_ptr<HostProcess> host(new HostProcess(std::move(name), spawned->pid, spawned->input, spawned->output, std::move(output), timeout));
    // One deadline covers the whole wait for ready, so lines the host prints first do not extend
    // it.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string line;
        switch (host->readLine(deadline, line)) {
        case ReadStatus::TimedOut:
            whyNot = host->m_name + " host did not say ready within " + host->timeoutText();
            host->kill();
            return nullptr;
        case ReadStatus::Closed:
            // There is no kill here, because describeDeath reaps the host or kills it itself.
            whyNot = host->m_name + " host " + host->describeDeath() + " before it was ready";
            return nullptr;
        case ReadStatus::TooLong:
            whyNot = host->tooLongText();
            host->kill();
            return nullptr;
        case ReadStatus::Line:
            break;
        }
        auto framed = ReplyFrame::read(line);
        if (framed.kind == ReplyFrame::Kind::Ready)
            return host;
        if (framed.kind == ReplyFrame::Kind::Fail) {
            whyNot = host->m_name + " host cannot start: " + (framed.text.empty() ? std::string("no reason given") : framed.text);
            // A host that refuses to start is asked to exit through end-of-file on its stdin, and
            // killed only if it does not.
            host->terminate();
            return nullptr;
        }
        // Lines the host prints before ready reach the output handler just as they do during send.
        if (host->m_outputHandler)
            host->m_outputHandler(line);
    }
}

// The write end is wrapped as a FILE so a line and its newline can be written and flushed
// together. If fdopen fails, m_input is null and send reports that the host is not running.
HostProcess::HostProcess(std::string name, pid_t pid, int input, int output, OutputHandler handler, std::chrono::milliseconds timeout)
    : m_name(std::move(name))
    , m_pid(pid)
    , m_input(::fdopen(input, "w"))
    , m_output(output)
    , m_lines(ReplyFrame::maximumLineBytes)
    , m_outputHandler(std::move(handler))
    , m_timeout(timeout)
{
}

std::string HostProcess::tooLongText() const
{
    return m_name + " host sent a line longer than " + std::to_string(ReplyFrame::maximumLineBytes) + " bytes and was stopped";
}

// Turns the millisecond timeout into seconds for messages; for example, 30000 ms becomes
// ControlLine::format(30.0) followed by " s".
std::string HostProcess::timeoutText() const { return ControlLine::format(static_cast<double>(m_timeout.count()) / 1000) + " s"; }

HostProcess::~HostProcess() { terminate(); }

HostProcess::Reply HostProcess::send(std::string_view line)
{
    // One line is one command: a newline inside would send the host a second one.
    if (line.find('\n') != std::string_view::npos)
        return { false, "a control line cannot hold a line break" };
    // After kill or terminate, m_pid is -1 and m_input is null, so later sends fail here without
    // writing.
    if (m_pid <= 0 || !m_input)
        return { false, m_name + " host is not running" };

    // With SIGPIPE ignored, writing to a host that is gone fails here instead of ending the driver.
    bool written = std::fwrite(line.data(), 1, line.size(), m_input) == line.size() && std::fputc('\n', m_input) != EOF
        && std::fflush(m_input) == 0;
    if (!written)
        return { false, m_name + " host " + describeDeath() };

    // Each send gets a fresh full timeout, counted from after the write.
    auto deadline = std::chrono::steady_clock::now() + m_timeout;
    for (;;) {
        std::string answer;
        switch (readLine(deadline, answer)) {
        case ReadStatus::TimedOut:
            // A host that gives no answer is killed, so every later send on this object fails with
            // "not running".
            kill();
            return { false, m_name + " host did not answer within " + timeoutText() };
        case ReadStatus::Closed:
            return { false, m_name + " host " + describeDeath() };
        case ReadStatus::TooLong:
            kill();
            return { false, tooLongText() };
        case ReadStatus::Line:
            break;
        }
        auto framed = ReplyFrame::read(answer);
        if (framed.kind == ReplyFrame::Kind::Ok)
            return { true, {} };
        if (framed.kind == ReplyFrame::Kind::Fail)
            return { false, framed.text.empty() ? std::string("failed") : framed.text };
        // "| " lines are the host's output; anything else is passed on too rather than lost.
        if (m_outputHandler)
            m_outputHandler(answer);
    }
}

// Lines already buffered are returned before any poll, so several lines that arrived in one read
// come back without waiting again.
HostProcess::ReadStatus HostProcess::readLine(std::chrono::steady_clock::time_point deadline, std::string& line)
{
    for (;;) {
        switch (m_lines.next(line)) {
        case LineReader::Status::Line:
            // A trailing carriage return is dropped, so a CRLF answer frames the same as a plain
            // one.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return ReadStatus::Line;
        case LineReader::Status::TooLong:
            return ReadStatus::TooLong;
        case LineReader::Status::None:
            break;
        }
        // Reaching this point with the pipe closed means the buffer held no complete line, so
        // there is nothing more to read.
        if (m_output < 0)
            return ReadStatus::Closed;

        // The time left is truncated to whole milliseconds, and zero counts as expired; with 0.7
        // ms left, this returns TimedOut.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return ReadStatus::TimedOut;
        pollfd poller { m_output, POLLIN, 0 };
        int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
        // An interrupted poll retries with the time left recomputed from the same deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ReadStatus::TimedOut;

        char buffer[65536];
        ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End-of-file or a read error closes the pipe. The loop then returns whatever line
        // finish() released, or Closed on the next pass.
        if (n <= 0) {
            ::close(m_output);
            m_output = -1;
            // A last line without its newline still counts.
            m_lines.finish();
            continue;
        }
        m_lines.append(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

// Polls waitpid without blocking up to 100 times at 20 ms intervals, about two seconds, before
// giving up and killing the host.
std::string HostProcess::describeDeath()
{
    if (m_pid <= 0)
        return "is not running";
    // Its stdout is closed; give it a moment to finish dying before asking how.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int status = 0;
        pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == m_pid) {
            // m_pid is cleared before terminate, so terminate only closes descriptors and does not
            // wait on a process that is already reaped.
            m_pid = -1;
            terminate();
            return "died: " + describeStatus(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill();
    return "closed its output and was killed";
}

// Sends SIGKILL and blocks in waitpid so no zombie is left. terminate then finds m_pid at -1 and
// only closes the pipes.
void HostProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    terminate();
}

void HostProcess::terminate()
{
    // Closing stdin comes first, because end-of-file is how the host is asked to exit; the wait
    // below gives it about two seconds.
    if (m_input) {
        std::fclose(m_input);
        m_input = nullptr;
    }
    if (m_pid > 0) {
        int status = 0;
        bool exited = false;
        for (int attempt = 0; attempt < 100 && !exited; ++attempt) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                exited = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    // The output pipe is closed last, after the process is gone or killed.
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
}
