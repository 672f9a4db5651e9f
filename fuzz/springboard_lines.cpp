// Control lines for the home-screen host, several per input, each answered the way the host
// loop answers it: against a live home screen with the gate injected from an installed
// device, so `open`, `draw`, `pick`, `tap`, `lock` and the rest reach real scenes and lock
// screens. Whatever the lines, the host answers each one and goes on. `snapshot` is left out:
// it writes to a path of this machine. Every input starts from the same device and screen.
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"
#include "hosts/common/HostLoop.h"
#include "hosts/springboard/HomeScreen.h"
#include "hosts/springboard/LibraryInjection.h"
#include "platform/auth/LAContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "sim/DeviceInstall.h"
#include "sim/KnownDevicePaths.h"

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;
constexpr const char* timesPath = KnownDevicePaths::unlockTimeStore;
constexpr const char* bundleIdentifier = "com.apple.springboard";
constexpr double startOfTime = Clock::startOfVirtualTime;

HomeScreen* g_homeScreen = nullptr;

HostDefinition& host()
{
    static HostDefinition definition = [] {
        auto installed = DeviceInstall::install(FuzzDevice::root(), QUILLMOOR_BUILD_PREFIX);
        if (!installed.ok)
            FuzzDevice::fail(installed.error);
        NSUserDefaults::setApplicationIdentifier(bundleIdentifier);
        UIApplication::sharedApplication().keyWindow()->setFrame(UIScreen::mainScreen().bounds());
        // Two apps locked behind the pattern 1-2-3-5-7, spared for 30 s; biometry chosen too,
        // so that the lines can reach every lock screen.
        PlistDictionary store { { "AllLockOn", "yes" }, { "CirclePassWordOn", "yes" }, { "FaceIDOn", "yes" },
            { "SaveLockTime", "30" }, { "CirclePassWord", "12357" }, { "com.example.notes", true }, { "com.example.bank", true } };
        if (!PropertyList::writeToFile(store, storePath))
            FuzzDevice::fail("cannot write the settings store");
        std::string why;
        if (!injectLibraries(bundleIdentifier, why))
            FuzzDevice::fail(why);
        HostDefinition made;
        made.name = "SpringBoard";
        made.applicationIdentifier = bundleIdentifier;
        made.handle = [](const std::vector<std::string>& words) { return g_homeScreen->handle(words); };
        return made;
    }();
    return definition;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& definition = host();
    Clock::setVirtual(startOfTime);
    Random::setSeed(0);
    LAContext::resetScript();
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    auto homeScreen = std::make_unique<HomeScreen>();
    g_homeScreen = homeScreen.get();

    auto& loop = RunLoop::main();
    FuzzDevice::forEachLine(FuzzDevice::text(data, size), [&](std::string_view line) {
        auto words = ControlLine::split(line).words;
        if (!words.empty() && words[0] == "snapshot")
            return;
        loop.runUntilIdle();
        handleLine(definition, line);
        loop.runUntilIdle();
    });

    g_homeScreen = nullptr;
    homeScreen.reset();
    // The home screen and the scenes it put on the window go with it.
    auto& window = *UIApplication::sharedApplication().keyWindow();
    for (auto& view : std::vector(window.subviews()))
        view->removeFromSuperview();
    // Timers of lock screens that are gone fire into nothing; drop them with the rest.
    Clock::setVirtual(startOfTime + 1e6);
    loop.fireDueTimers();
    loop.runUntilIdle();
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    FuzzDevice::remove(timesPath);
    return 0;
}
