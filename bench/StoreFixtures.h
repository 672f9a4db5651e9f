#pragma once

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "sim/KnownDevicePaths.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

// The two stores the launch gate reads at every decision, at the sizes the benchmarks sweep
// (benchmark::Arg 10, 100, 1000, 10000), laid out in a device root of their own.
namespace StoreFixtures {

inline constexpr const char* settingsStorePath = KnownDevicePaths::settingsStore;
inline constexpr const char* unlockTimeStorePath = KnownDevicePaths::unlockTimeStore;
inline constexpr std::int64_t unlockMoment = 1'700'000'000;

// "com.example.app0042"
inline std::string appIdentifier(int index)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "com.example.app%04d", index);
    return buffer;
}

// Every other app locked, plus the lock options as the settings screen saves them.
inline PlistDictionary settingsStore(int entries)
{
    PlistDictionary store {
        { "AllLockOn", "yes" },
        { "CirclePassWordOn", "yes" },
        { "SaveLockTime", "30" },
        { "CirclePassWord", "14789" },
        { "AppLockLanguage", 0 },
    };
    for (int i = 0; i < entries; ++i)
        store.emplace(appIdentifier(i), i % 2 == 0);
    return store;
}

inline PlistDictionary unlockTimeStore(int entries)
{
    PlistDictionary store;
    for (int i = 0; i < entries; ++i)
        store.emplace(appIdentifier(i), PlistValue(unlockMoment + i));
    return store;
}

// The stores as the writers put them on disk.
inline std::string settingsStoreXML(int entries) { return PropertyList::serializeXML(settingsStore(entries)); }
inline std::string unlockTimeStoreXML(int entries) { return PropertyList::serializeXML(unlockTimeStore(entries)); }

// A device root holding both stores with `entries` entries each, written once per size and
// kept for the whole run. use() makes it the current device root.
class Device {
public:
    static Device& withEntries(int entries)
    {
        static std::map<int, std::unique_ptr<Device>> devices;
        auto& device = devices[entries];
        if (!device)
            device.reset(new Device(entries));
        device->use();
        return *device;
    }

    ~Device()
    {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    void use() const { DeviceRoot::setPath(m_root); }
    const std::string& root() const { return m_root; }
    int entries() const { return m_entries; }

private:
    explicit Device(int entries)
        : m_entries(entries)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        use();
        FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
        if (!PropertyList::writeToFile(settingsStore(entries), settingsStorePath)
            || !PropertyList::writeToFile(unlockTimeStore(entries), unlockTimeStorePath))
            std::abort();
        // Until then the file cache would not yet trust the fresh files and read them anyway.
        std::this_thread::sleep_for(PropertyList::recentChangeWindow * 2);
    }

    int m_entries { 0 };
    std::string m_root;
};

// Runs `work` once per round right after both stores were replaced atomically (new inodes, as
// a Save makes them), timing the work alone by hand: pausing the benchmark's own clock around
// the two writes would cost more than a small decision. Register with UseManualTime().
// Each round's stores differ from the last round's by one value: a reader may rightly skip
// parsing bytes it has just seen, and a Save changes something.
template <class Work> void timeAfterReplacingStores(benchmark::State& state, Work work)
{
    int entries = static_cast<int>(state.range(0));
    Device::withEntries(entries);
    auto withRound = [](std::string xml, int round) {
        return xml.insert(xml.rfind("</dict>"), "<key>BenchRound</key><integer>" + std::to_string(round) + "</integer>");
    };
    const std::string settings[] = { withRound(settingsStoreXML(entries), 0), withRound(settingsStoreXML(entries), 1) };
    const std::string unlockTimes[] = { withRound(unlockTimeStoreXML(entries), 0), withRound(unlockTimeStoreXML(entries), 1) };
    int round = 0;
    for (auto _ : state) {
        round = 1 - round;
        FileSystem::writeFileAtomically(settingsStorePath, settings[round]);
        FileSystem::writeFileAtomically(unlockTimeStorePath, unlockTimes[round]);
        auto start = std::chrono::steady_clock::now();
        work();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}
