#include "bench/StoreFixtures.h"
#include "gate/LockDecision.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// App 0 is locked and was unlocked long ago, so the decision reads both stores to the end.
const std::string lockedApp = StoreFixtures::appIdentifier(0);

// The decision for a locked app when neither file changed since the last one; its floor is
// BM_Floor_Stat.
void BM_Decision_Unchanged(benchmark::State& state)
{
    StoreFixtures::Device::withEntries(static_cast<int>(state.range(0)));
    if (LockDecision::styleFor(lockedApp) != LockDecision::Style::Pattern) {
        state.SkipWithError("the fixture's app is not challenged");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LockDecision::styleFor(lockedApp));
}

// The decision when both files were replaced just before it; its floor is BM_Floor_Read.
void BM_Decision_Replaced(benchmark::State& state)
{
    int entries = static_cast<int>(state.range(0));
    StoreFixtures::Device::withEntries(entries);
    std::string settings = StoreFixtures::settingsStoreXML(entries);
    std::string unlockTimes = StoreFixtures::unlockTimeStoreXML(entries);
    // Timed by hand around the decision alone: pausing the benchmark's own clock around the
    // two writes costs more than a small decision.
    for (auto _ : state) {
        StoreFixtures::replaceStores(settings, unlockTimes);
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(LockDecision::styleFor(lockedApp));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_Decision_Unchanged)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Decision_Replaced)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime();

}

