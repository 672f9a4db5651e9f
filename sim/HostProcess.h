#pragma once

#include "hosts/common/LineReader.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>
#include <vector>

// One host process (quillmoor-springboard or quillmoor-settings) as the driver sees it: a child
// that takes one control line at a time on stdin and answers on stdout. A host that dies or
// stays silent past the deadline is reported, never waited on forever.
class HostProcess {
public:
    struct Reply {
        bool ok { false };
        // What the host saw instead, or why there was no answer.
        std::string failure;
    };

    using OutputHandler = std::function<void(const std::string&)>;

    static constexpr std::chrono::seconds defaultTimeout { 30 };

    // Starts the host and waits for its `ready` line. On failure returns nullptr and says why.
    // `timeout` bounds the wait for `ready` and for each answer.
    static std::unique_ptr<HostProcess> start(std::string name, const std::filesystem::path& binary,
        const std::vector<std::string>& arguments, OutputHandler output, std::string& whyNot,
        std::chrono::milliseconds timeout = defaultTimeout);

    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Sends one line and waits for the end of its reply frame (`ok` or `fail ...`, see
    // ReplyFrame.h); the "| " lines before it go to the output handler as they came, escaped.
    Reply send(std::string_view line);
    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& name() const { return m_name; }

    // EOF on stdin asks the host to exit; one that does not is killed.
    void terminate();

    struct Spawned {
        pid_t pid { -1 };
        // This process's ends of the host's stdin and stdout (close-on-exec).
        int input { -1 };
        int output { -1 };
    };
    // Starts a host process whose stdin and stdout are pipes to this one; each (from, to) of
    // `handedOver` is the host's descriptor `to` (its stderr, a frame's memory). Waits for
    // nothing. nullopt with a reason when it cannot be started.
    static std::optional<Spawned> spawn(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
        const std::vector<std::pair<int, int>>& handedOver, std::string& why);

    // How a process ended, from its wait status ("killed by signal 9 (Killed)").
    static std::string describeStatus(int status);

private:
    HostProcess(std::string name, pid_t, int input, int output, OutputHandler, std::chrono::milliseconds timeout);
    std::string timeoutText() const;
    std::string tooLongText() const;

    enum class ReadStatus {
        Line,
        Closed,
        TimedOut,
        TooLong
    };
    ReadStatus readLine(std::chrono::steady_clock::time_point deadline, std::string& line);
    // Reaps a host whose stdout has closed and tells how it ended.
    std::string describeDeath();
    void kill();

    std::string m_name;
    pid_t m_pid { -1 };
    std::FILE* m_input { nullptr };
    int m_output { -1 };
    LineReader m_lines;
    OutputHandler m_outputHandler;
    std::chrono::milliseconds m_timeout;
};
