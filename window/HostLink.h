#pragma once

#include "hosts/common/LineReader.h"
#include "hosts/common/ReplyFrame.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// One host process as the device window drives it, without ever waiting for it: lines are
// written and answers read as the GLib main loop finds the pipes ready, and each answer goes
// to the callback given with its line. A host that exits, or leaves a line (or its `ready`)
// unanswered past its deadline, is ended and reported once through `ended`.
class HostLink {
public:
    struct Options {
        // "springboard" or "settings", in messages.
        std::string name;
        std::filesystem::path binary;
        std::vector<std::string> arguments;
        // Handed to the host as its descriptor `inheritedFrame` (the frame's memory); -1: none.
        int frameMemory { -1 };
        // Where the host's standard error goes (appended; made 0600 without following a link).
        std::filesystem::path log;
        std::chrono::milliseconds answerDeadline { std::chrono::seconds(2) };
        std::chrono::milliseconds startDeadline { std::chrono::seconds(10) };
    };

    static constexpr int inheritedFrame = 3;
    // Lines waiting for an answer beyond this are refused: a host that stopped reading would
    // otherwise make the window hold every mouse move until it is noticed.
    static constexpr size_t maxOutstanding = 512;

    using Answer = std::function<void(bool ok, const std::string& failure)>;

    explicit HostLink(Options);
    // Ends the host: end of input, then SIGKILL if it has not gone within a moment.
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // Starts the process; false with a reason when it cannot even be started.
    bool start(std::string& why);
    // Queues a line (false when the host is gone or too far behind); `answer` sees its reply.
    bool send(const std::string& line, Answer answer = {});
    // End of input: a healthy host starts to exit (so that several end together).
    void closeInput();
    // Ends a host that is past a deadline; called by the owner's timer.
    void check();
    bool running() const { return m_pid > 0; }
    bool ready() const { return m_ready; }
    size_t outstanding() const { return m_waiting.size(); }
    pid_t pid() const { return m_pid; }
    const Options& options() const { return m_options; }

    // The text of the host's output lines ("| "), read back from their frame.
    std::function<void(const std::string&)> output;
    // Called once when the host is gone: how it ended (died, stopped answering).
    std::function<void(const std::string& why)> ended;

private:
    struct Waiting {
        Answer answer;
        std::chrono::steady_clock::time_point sent;
    };

    static int onReadable(int fd, unsigned condition, void* self);
    static int onWritable(int fd, unsigned condition, void* self);
    void readAvailable();
    void flushWrites();
    void handleLine(const std::string& line);
    void fail(const std::string& why);
    void stop(bool kill);
    std::string describeExit();

    Options m_options;
    pid_t m_pid { -1 };
    int m_input { -1 };
    int m_output { -1 };
    unsigned m_readSource { 0 };
    unsigned m_writeSource { 0 };
    bool m_ready { false };
    bool m_ended { false };
    std::chrono::steady_clock::time_point m_started;
    std::string m_unsent;
    LineReader m_received { ReplyFrame::maximumLineBytes };
    std::deque<Waiting> m_waiting;
};
