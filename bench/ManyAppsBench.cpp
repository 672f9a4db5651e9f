// A device with many apps: the home-screen host process as a whole, started on a device whose
// registry holds N apps, answering the events a person makes (an app opened, home, a page turned
// and turned back), and the most memory it held.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* registryPath = "/var/mobile/Library/Caches/com.apple.mobile.installation.plist";

bool run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid && status == 0;
}

// A fresh device whose registry holds `apps` apps, named as people name them.
bool installDevice(const std::string& root, long apps)
{
    if (!run({ QUILLMOOR_DRIVER, "install", "--root", root }))
        return false;
    std::string saved = DeviceRoot::path();
    DeviceRoot::setPath(root);
    PlistArray records;
    for (long i = 1; i <= apps; ++i) {
        std::string number = std::to_string(i);
        records.push_back(PlistDictionary { { "applicationIdentifier", "com.example.app" + number }, { "localizedName", "App " + number }, { "itemName", "App " + number } });
    }
    bool ok = FileSystem::writeFileAtomically(registryPath, PropertyList::serializeXML(PlistValue(std::move(records))));
    DeviceRoot::setPath(saved);
    return ok;
}

class Host {
public:
    explicit Host(const std::string& root)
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
        std::vector<std::string> arguments { QUILLMOOR_SPRINGBOARD_HOST, "--root", root, "--clock", "1767225600", "--screen", "375x667" };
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

    ~Host()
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

    // The most memory the process held so far (VmHWM), in KiB.
    long peakKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string field; status >> field;)
            if (field == "VmHWM:") {
                long kib = -1;
                status >> kib;
                return kib;
            }
        return -1;
    }

private:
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

// Each iteration: an app opened, home, a page turned forward and back; the time per event, the
// slowest event and the host's peak memory are counters.
void BM_HomeScreenEvents(benchmark::State& state)
{
    auto folder = std::filesystem::temp_directory_path() / "quillmoor-many-apps-XXXXXX";
    std::string root = folder.string();
    if (!::mkdtemp(root.data()) || !installDevice(root, state.range(0))) {
        state.SkipWithError("cannot install the device");
        return;
    }
    const std::vector<std::string> events { "open com.example.app5", "home", "drag 300,300 100,300", "drag 100,300 300,300" };
    double total = 0, slowest = 0;
    long count = 0, peak = -1;
    {
        Host host(root);
        if (!host.ready()) {
            state.SkipWithError("the host did not start");
            return;
        }
        for (auto _ : state)
            for (auto& event : events) {
                auto start = std::chrono::steady_clock::now();
                if (!host.send(event)) {
                    state.SkipWithError(("the host refused " + event).c_str());
                    break;
                }
                double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                total += seconds;
                slowest = std::max(slowest, seconds);
                ++count;
            }
        peak = host.peakKiB();
    }
    std::error_code error;
    std::filesystem::remove_all(root, error);
    if (count == 0)
        return;
    state.counters["event_ms"] = total / static_cast<double>(count) * 1e3;
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["peak_KiB"] = static_cast<double>(peak);
}
// 12 apps is the sample device; 9 of them fill no page, so its page turns go nowhere.
BENCHMARK(BM_HomeScreenEvents)->Arg(12)->Arg(10000)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

}
