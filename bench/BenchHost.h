#pragma once

#include "platform/foundation/Clock.h"
#include "sim/HostProcess.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs a program to its end, for the benchmarks' device set-up: true when it exits with 0.
inline bool runProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid && status == 0;
}

// A host process started on a device root and spoken to through the driver's own HostProcess,
// for the benchmarks that measure a whole process: its memory is read from /proc.
class BenchHost {
public:
    BenchHost(const std::filesystem::path& binary, const std::string& root)
    {
        std::string whyNot;
        m_host = HostProcess::start(binary.filename().string(), binary,
            { "--root", root, "--clock", std::to_string(static_cast<long long>(Clock::startOfVirtualTime)), "--screen", "375x667" },
            [](const std::string&) { }, whyNot);
    }

    bool ready() const { return m_host != nullptr; }
    // Sends a line and waits for the end of its reply: true when it is `ok`.
    bool send(const std::string& line) { return m_host && m_host->send(line).ok; }

    // The memory the process holds now (VmRSS) and the most it held so far (VmHWM), in KiB.
    long residentKiB() const { return statusField("VmRSS:"); }
    long peakKiB() const { return statusField("VmHWM:"); }

private:
    long statusField(const std::string& name) const
    {
        if (!m_host)
            return -1;
        std::ifstream status("/proc/" + std::to_string(m_host->pid()) + "/status");
        for (std::string field; status >> field;)
            if (field == name) {
                long kib = -1;
                status >> kib;
                return kib;
            }
        return -1;
    }

    std::unique_ptr<HostProcess> m_host;
};
