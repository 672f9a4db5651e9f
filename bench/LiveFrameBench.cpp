// Touch to frame in the device window: a finger move sent to the home-screen host until the
// frame it drew is in the window's shared buffer, over a pattern lock, as a person drags.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "window/LiveDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The pattern grid's dot centres on a 375 x 667 screen, and Notes in the dock.
constexpr double dotX[] { 66, 187, 309 };
constexpr double dotY[] { 154, 315, 477 };
constexpr double notesX = 57, notesY = 617;

void BM_TouchToFrame(benchmark::State& state)
{
    std::string savedRoot = DeviceRoot::path();
    auto folder = std::filesystem::temp_directory_path() / "quillmoor-live-XXXXXX";
    std::string root = folder.string();
    if (!::mkdtemp(root.data())) {
        state.SkipWithError("cannot make a device folder");
        return;
    }
    std::vector<double> latencies;
    {
        LiveDevice::Options options;
        options.root = root;
        options.hostFolder = std::filesystem::path(QUILLMOOR_SPRINGBOARD_HOST).parent_path();
        options.scale = static_cast<double>(state.range(0));
        LiveDevice device(options);
        std::string why;
        if (!device.start(why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        PlistDictionary store { { "AllLockOn", "yes" }, { "CirclePassWordOn", "yes" }, { "CirclePassWord", "14789" }, { "com.example.notes", true } };
        PropertyList::writeToFile(store, "/var/mobile/Library/Preferences/com.apple.quillmoor.plist");
        device.touch(LiveDevice::Phase::Down, notesX, notesY);
        device.touch(LiveDevice::Phase::Up, notesX, notesY);
        device.touch(LiveDevice::Phase::Down, dotX[0], dotY[0]);
        device.settle();
        // The finger goes round the grid's border and back, a few points per move.
        std::vector<std::pair<double, double>> path;
        const int corners[][2] { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } };
        for (int leg = 0; leg < 4; ++leg)
            for (int step = 0; step < 40; ++step) {
                double t = step / 40.0;
                path.push_back({ dotX[corners[leg][0]] + (dotX[corners[leg + 1][0]] - dotX[corners[leg][0]]) * t,
                    dotY[corners[leg][1]] + (dotY[corners[leg + 1][1]] - dotY[corners[leg][1]]) * t });
            }
        size_t next = 0;
        for (auto _ : state) {
            auto [x, y] = path[next++ % path.size()];
            auto start = std::chrono::steady_clock::now();
            device.touch(LiveDevice::Phase::Move, x, y);
            device.settle();
            latencies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        device.touch(LiveDevice::Phase::Up, dotX[0], dotY[0]);
    }
    std::error_code error;
    std::filesystem::remove_all(root, error);
    DeviceRoot::setPath(savedRoot);
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))]; };
    state.counters["median_ms"] = at(0.5) * 1e3;
    state.counters["p99_ms"] = at(0.99) * 1e3;
    // Against the 16.7 ms of a 60 Hz frame.
    state.counters["median_per_60Hz_frame"] = at(0.5) * 60;
}
BENCHMARK(BM_TouchToFrame)->Arg(1)->Arg(2)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}
