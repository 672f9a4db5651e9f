// Any bytes as the unlock-time store, read the way the launch gate reads it at every
// appearance of a locked app: whatever the file holds, an app is spared only by a whole unlock
// moment in the past that is younger than the memory-unlock time, as the reference model says.
//
// The first app at the first clock comes on screen in full, with its whole lock screen when it
// is challenged; the others are decided (`isAppLock:`) without building another screen. Whether
// that first one is challenged or spared is up to the input, so the campaign sees both screens.
#include "fuzz/FuzzDevice.h"
#include "sim/KnownDevicePaths.h"
#include "tests/model/GateHarness.h"
#include "tests/model/ReferenceFiles.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;
constexpr const char* timesPath = KnownDevicePaths::unlockTimeStore;

const char* const lockedApps[] = { "com.example.notes", "com.example.bank", "com.example.mail" };

Reference::Gate& model()
{
    static Reference::Gate gate = [] {
        // Every app of the list is locked behind the pattern, and spared for 30 seconds.
        PlistDictionary store {
            { "AllLockOn", "yes" },
            { "CirclePassWordOn", "yes" },
            { "SaveLockTime", "30" },
        };
        for (auto* app : lockedApps)
            store[app] = true;
        if (!PropertyList::writeToFile(store, storePath))
            FuzzDevice::fail("cannot write the settings store");
        Reference::Gate fresh;
        fresh.store = Reference::fromPropertyList(PropertyList::serializeXML(PlistValue(store)));
        return fresh;
    }();
    return gate;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzDevice::root();
    GateHarness::load();
    auto& gate = model();
    auto bytes = FuzzDevice::text(data, size);
    FuzzDevice::put(timesPath, bytes);
    gate.times = Reference::fromPropertyList(bytes);

    // Clocks around the moments that files usually hold, one of them set by the input's length.
    bool firstSeen = false;
    for (double offset : { 10.0, static_cast<double>(size % 97) - 48.5 }) {
        gate.now = Clock::startOfVirtualTime + offset;
        Clock::setVirtual(gate.now);
        for (auto* app : lockedApps) {
            gate.forgetScenes();
            gate.appear(app);
            auto expected = GateHarness::kinds(gate.covers(app));
            if (firstSeen) {
                if (GateHarness::isAppLock(app) != !expected.empty())
                    FuzzDevice::fail(std::string(app) + (expected.empty() ? " is challenged" : " is spared") + " by isAppLock:, the model says otherwise");
                continue;
            }
            firstSeen = true;
            auto seen = GateHarness::appearFresh(app);
            if (seen != expected)
                FuzzDevice::fail(std::string(app) + " is covered by " + GateHarness::describe(seen) + ", the model says "
                    + GateHarness::describe(expected));
        }
    }

    // What this input made is given back before the next one.
    gate.forgetScenes();
    gate.times.reset();
    FuzzDevice::remove(timesPath);
    return 0;
}
