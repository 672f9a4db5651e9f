// Control lines for the Settings host, several per input, each answered the way the host loop
// answers it: against the live Settings app with the settings bundle loaded from an installed
// device, so `open`, `tap`, `toggle`, `type`, `field`, `draw`, `search`, `alert` and `expect`
// reach the real screens and write the real files. Whatever the lines, the host answers each
// one and goes on. `snapshot` and `photo` are left out: they reach paths of this machine.
// Every input starts from the same device: no store, no settings password, no pictures.
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"
#include "hosts/common/HostLoop.h"
#include "hosts/settings/SettingsApp.h"
#include "platform/apps/SystemApplications.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "sim/DeviceInstall.h"
#include "sim/KnownDevicePaths.h"

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;
constexpr const char* pictureFolder = KnownDevicePaths::pictureFolder;
constexpr const char* albumFolder = KnownDevicePaths::photoAlbum;
constexpr const char* applicationIdentifier = SystemApplications::settings;
constexpr double startOfTime = Clock::startOfVirtualTime;

SettingsApp* g_app = nullptr;

HostDefinition& host()
{
    static HostDefinition definition = [] {
        auto installed = DeviceInstall::install(FuzzDevice::root(), QUILLMOOR_BUILD_PREFIX);
        if (!installed.ok)
            FuzzDevice::fail(installed.error);
        NSUserDefaults::setApplicationIdentifier(applicationIdentifier);
        UIApplication::sharedApplication().keyWindow()->setFrame(UIScreen::mainScreen().bounds());
        HostDefinition made;
        made.name = "Preferences";
        made.applicationIdentifier = applicationIdentifier;
        made.handle = [](const std::vector<std::string>& words) { return g_app->handle(words); };
        return made;
    }();
    return definition;
}

bool reachesOutside(const std::vector<std::string>& words) { return !words.empty() && (words[0] == "snapshot" || words[0] == "photo"); }

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& definition = host();
    Clock::setVirtual(startOfTime);
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    auto app = std::make_unique<SettingsApp>();
    g_app = app.get();

    auto& loop = RunLoop::main();
    FuzzDevice::forEachLine(FuzzDevice::text(data, size), [&](std::string_view line) {
        if (reachesOutside(ControlLine::split(line).words))
            return;
        loop.runUntilIdle();
        handleLine(definition, line);
        loop.runUntilIdle();
    });

    // Whatever the lines left up (an alert, a sheet, the pattern screen) goes too: a presented
    // screen's view sits in the window itself and would outlive the app, lying over the next
    // input's screens and growing the window by a screen per input.
    auto window = UIApplication::sharedApplication().keyWindow();
    if (auto root = window->rootViewController())
        root->dismissViewControllerAnimated(false);
    g_app = nullptr;
    app.reset();
    window->setRootViewController(nullptr);
    for (auto& view : std::vector(window->subviews()))
        view->removeFromSuperview();
    Clock::setVirtual(startOfTime + 1e6);
    loop.fireDueTimers();
    loop.runUntilIdle();
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    FuzzDevice::remove(storePath);
    FuzzDevice::remove(NSUserDefaults::standardUserDefaults().path());
    FileSystem::removeItem(pictureFolder);
    FileSystem::removeItem(albumFolder);
    FileSystem::createDirectory(albumFolder, true);
    return 0;
}
