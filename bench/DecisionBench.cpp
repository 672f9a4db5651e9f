#include "bench/StoreFixtures.h"
#include "gate/LockDecision.h"

#include <benchmark/benchmark.h>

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
    StoreFixtures::timeAfterReplacingStores(state, [] { benchmark::DoNotOptimize(LockDecision::styleFor(lockedApp)); });
}

BENCHMARK(BM_Decision_Unchanged)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Decision_Replaced)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime();

}
