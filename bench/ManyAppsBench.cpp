// A device with many apps: the home-screen host process as a whole, started on a device whose
// registry holds N apps, answering the events a person makes (an app opened, home, a page turned
// and turned back), and the most memory it held.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "bench/BenchHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* registryPath = "/var/mobile/Library/Caches/com.apple.mobile.installation.plist";

// A fresh device whose registry holds `apps` apps, named as people name them.
bool installDevice(const std::string& root, long apps)
{
    if (!runProgram({ QUILLMOOR_DRIVER, "install", "--root", root }))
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
        BenchHost host(QUILLMOOR_SPRINGBOARD_HOST, root);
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
