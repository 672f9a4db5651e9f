#include "bench/StoreFixtures.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

namespace {

// The least a decision that looks at both stores can cost: one stat() of each.
void BM_Floor_Stat(benchmark::State& state)
{
    StoreFixtures::Device::withEntries(static_cast<int>(state.range(0)));
    std::string settings = DeviceRoot::map(StoreFixtures::settingsStorePath);
    std::string unlockTimes = DeviceRoot::map(StoreFixtures::unlockTimeStorePath);
    for (auto _ : state) {
        struct stat first, second;
        benchmark::DoNotOptimize(::stat(settings.c_str(), &first));
        benchmark::DoNotOptimize(::stat(unlockTimes.c_str(), &second));
    }
}

// What a decision costs when it reads both stores afresh: open, fstat, read, parse. The files
// are replaced before each round, as for BM_Decision_Replaced: the first read of a file just
// renamed into place costs more than a read of one long in place.
void BM_Floor_Read(benchmark::State& state)
{
    StoreFixtures::timeAfterReplacingStores(state, [] {
        for (const char* path : { StoreFixtures::settingsStorePath, StoreFixtures::unlockTimeStorePath }) {
            auto contents = FileSystem::readRegularFile(path, ReadLimits::propertyListFileBytes);
            auto value = PropertyList::parse(contents.bytes);
            benchmark::DoNotOptimize(value);
        }
    });
}

// Both files unchanged, through the platform's identity-checked cache.
void BM_Cache_Unchanged(benchmark::State& state)
{
    StoreFixtures::Device::withEntries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PropertyList::dictionaryWithContentsOfFile(StoreFixtures::settingsStorePath));
        benchmark::DoNotOptimize(PropertyList::dictionaryWithContentsOfFile(StoreFixtures::unlockTimeStorePath));
    }
}

// The two XML readers on the same bytes (both stores), up to the finished PlistValue.
template <std::optional<PlistValue> (*reader)(std::string_view)>
void parseBothStores(benchmark::State& state)
{
    int entries = static_cast<int>(state.range(0));
    std::string settings = StoreFixtures::settingsStoreXML(entries);
    std::string unlockTimes = StoreFixtures::unlockTimeStoreXML(entries);
    if (!reader(settings) || !reader(unlockTimes)) {
        state.SkipWithError("reader refused a store");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader(settings));
        benchmark::DoNotOptimize(reader(unlockTimes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(settings.size() + unlockTimes.size()));
}

void BM_Parse_Libplist(benchmark::State& state) { parseBothStores<PropertyList::parseXMLWithLibplist>(state); }
void BM_Parse_Pugixml(benchmark::State& state) { parseBothStores<PropertyList::parseXMLWithPugixml>(state); }

#define STORE_SIZES Arg(10)->Arg(100)->Arg(1000)->Arg(10000)
BENCHMARK(BM_Floor_Stat)->STORE_SIZES;
BENCHMARK(BM_Floor_Read)->STORE_SIZES->UseManualTime();
BENCHMARK(BM_Cache_Unchanged)->STORE_SIZES;
BENCHMARK(BM_Parse_Libplist)->STORE_SIZES;
BENCHMARK(BM_Parse_Pugixml)->STORE_SIZES;

}
