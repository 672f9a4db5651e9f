#pragma once

#include "platform/foundation/Clock.h"

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A home-screen host process started on a device root, spoken to on its control lines the way
// the driver does, for the benchmarks that measure the whole process.
class SpringBoardHost {
public:
    explicit SpringBoardHost(const std::string& root)
    {
        int toHost[2], fromHost[2];
        if (::pipe(toHost) != 0 || ::pipe(fromHost) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHost[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromHost[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toHost[1]);
        posix_spawn_file_actions_addclose(&actions, fromHost[0]);
        std::vector<std::string> arguments { QUILLMOOR_SPRINGBOARD_HOST, "--root", root, "--clock", std::to_string(static_cast<long long>(Clock::startOfVirtualTime)), "--screen", "375x667" };
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toHost[0]);
        ::close(fromHost[1]);
        m_input = toHost[1];
        m_output = ::fdopen(fromHost[0], "r");
        m_ready = spawned == 0 && m_output && answer() == "ready";
    }

    ~SpringBoardHost()
    {
        if (m_input >= 0)
            ::close(m_input);
        if (m_output)
            std::fclose(m_output);
        int status = 0;
        if (m_pid > 0)
            ::waitpid(m_pid, &status, 0);
    }

    bool ready() const { return m_ready; }

    // Sends a line and waits for the end of its reply: true when it is `ok`.
    bool send(const std::string& line)
    {
        std::string text = line + "\n";
        if (::write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        for (;;) {
            auto got = answer();
            if (got == "ok")
                return true;
            if (got.empty() || got.rfind("fail", 0) == 0)
                return false;
        }
    }

    // The memory the process holds now (VmRSS) and the most it held so far (VmHWM), in KiB.
    long residentKiB() const { return statusField("VmRSS:"); }
    long peakKiB() const { return statusField("VmHWM:"); }

private:
    long statusField(const std::string& name) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string field; status >> field;)
            if (field == name) {
                long kib = -1;
                status >> kib;
                return kib;
            }
        return -1;
    }

    std::string answer()
    {
        std::string line;
        for (int c; (c = std::fgetc(m_output)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        return line;
    }

    pid_t m_pid { -1 };
    int m_input { -1 };
    FILE* m_output { nullptr };
    bool m_ready { false };
};
