// Any bytes as the settings store, read the way the launch gate reads it: the change
// notification reloads the configuration, then apps come on screen. The home screen must
// survive, and every app must be covered exactly as the reference model says: a file that
// cannot be read locks nothing, and a locked app always gets its lock screen.
//
// The input's first app comes on screen in full, with its whole lock screen when it has one or
// where a wrong "no lock" would show; every further app is decided (`isAppLock:`) without
// building another screen, since the style is the same for all. Which app that first one is,
// locked or open, is up to the input, so the campaign sees both screens.
#include "fuzz/FuzzDevice.h"
#include "sim/KnownDevicePaths.h"
#include "tests/model/GateHarness.h"
#include "tests/model/ReferenceFiles.h"

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;

Reference::Gate& model()
{
    static Reference::Gate gate;
    return gate;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzDevice::root();
    GateHarness::load();
    auto bytes = FuzzDevice::text(data, size);
    FuzzDevice::put(storePath, bytes);

    auto& gate = model();
    gate.store = Reference::fromPropertyList(bytes);
    gate.times.reset();
    bool observing = gate.observing();
    GateHarness::deliverChangeNotification();
    if (observing)
        gate.changeNotification();

    std::vector<std::string> apps { "com.example.notes", "com.example.bank" };
    if (gate.store)
        for (auto& [key, value] : *gate.store)
            if (apps.size() < 8)
                apps.push_back(key);
    for (auto& app : apps) {
        gate.forgetScenes();
        gate.appear(app);
        auto expected = GateHarness::kinds(gate.covers(app));
        if (&app != &apps.front()) {
            if (GateHarness::isAppLock(app) != gate.mustChallenge(app))
                FuzzDevice::fail(app + (gate.mustChallenge(app) ? " is spared" : " is challenged") + " by isAppLock:, the model says otherwise");
            continue;
        }
        auto seen = GateHarness::appearFresh(app);
        if (seen != expected)
            FuzzDevice::fail(app + " is covered by " + GateHarness::describe(seen) + ", the model says " + GateHarness::describe(expected));
    }

    // What this input made is given back before the next one.
    gate.forgetScenes();
    gate.store.reset();
    FuzzDevice::remove(storePath);
    return 0;
}
