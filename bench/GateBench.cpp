// What the launch gate costs the home screen: a scene appearance with and without the gate, a
// locked app's appearance against decoding the photo its background was picked from whole (a
// 12-megapixel phone photo, stored as the lock options store it), the gate's resident
// memory in the home-screen host, building the picture lock against decoding its six pictures
// whole, and one frame of a pattern lock on screen.
#include "bench/BenchHost.h"
#include "gate/ImageLockView.h"
#include "hosts/springboard/LockScreens.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "sim/KnownDevicePaths.h"
#include "shared/CirclLockLayout.h"
#include "tests/unit/JPEGFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;
constexpr const char* pictureDirectory = KnownDevicePaths::pictureFolder;
constexpr const char* backgroundPath = KnownDevicePaths::backgroundPicture;
// The photo the background was picked from, as the library holds it.
constexpr const char* pickedPhotoPath = "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG";
constexpr const char* lockedApp = "com.example.notes";
constexpr const char* openApp = "com.example.mail";

// A device of its own for these benchmarks: the gate's pictures installed, a pattern lock on
// one app, six large pictures for the picture lock.
class GateDevice {
public:
    static GateDevice& shared()
    {
        static GateDevice device;
        DeviceRoot::setPath(device.m_root);
        return device;
    }
    ~GateDevice()
    {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    // Loads the gate into this process as the home screen does; false when it cannot.
    static bool loadGate()
    {
        static bool loaded = ::dlopen(QUILLMOOR_GATE_LIBRARY, RTLD_NOW | RTLD_LOCAL) != nullptr;
        return loaded;
    }
    static bool gateLoaded() { return ::dlopen(QUILLMOOR_GATE_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr; }

private:
    GateDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-gate-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        DeviceRoot::setPath(m_root);
        Clock::setVirtual(Clock::startOfVirtualTime);
        SpringBoard::registerClasses();
        UIApplication::sharedApplication().keyWindow()->setFrame(UIScreen::mainScreen().bounds());
        // The gate's own images, as `quillmoor install` lays them out.
        std::error_code error;
        std::filesystem::copy(QUILLMOOR_DEVICE_FILES, m_root, std::filesystem::copy_options::recursive, error);
        FileSystem::createDirectory(pictureDirectory, true);
        PlistDictionary store { { "AllLockOn", "yes" }, { "CirclePassWordOn", "yes" }, { "CirclePassWord", "14789" },
            { "SaveLockTime", "0" }, { lockedApp, true }, { openApp, false } };
        if (!PropertyList::writeToFile(store, storePath))
            std::abort();
        // Six photos of 2000 x 1500 pixels: a phone picture that the user might choose.
        for (int n = 1; n <= 6; ++n) {
            auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 2000, 1500));
            for (int i = 0; i < 50; ++i) {
                auto stripe = std::make_shared<UIView>(CGRectMake(i * 40, (i * 37 * n) % 1500, 30, 600));
                stripe->setBackgroundColor(UIColor::colorWithRGBA(i / 50.0, n / 6.0, 1 - i / 50.0, 1));
                window->addSubview(stripe);
            }
            auto jpeg = UIImageJPEGRepresentation(Renderer::render(*window, { .scale = 1, .statusBar = false }).get(), 0.9);
            FileSystem::writeFileAtomically(std::string(pictureDirectory) + "/lock" + std::to_string(n) + ".png", jpeg);
        }
        // The background: a 4032 x 3024 phone photo, stored as the lock options screen stores a
        // pick, scaled down to cover the screen and written as JPEG at quality 1.0.
        FileSystem::createDirectory("/var/mobile/Media/DCIM/100APPLE", true);
        FileSystem::writeFileAtomically(pickedPhotoPath, JPEGFixtures::phonePhoto(4032, 3024));
        auto picked = UIImage::imageWithContentsOfFile(pickedPhotoPath);
        CGSize screen = UIScreen::mainScreen().bounds().size;
        auto [width, height] = UIImagePixelSizeCovering(picked->pixelWidth(), picked->pixelHeight(), static_cast<int>(screen.width * UIScreen::mainScreen().scale()),
            static_cast<int>(screen.height * UIScreen::mainScreen().scale()));
        auto stored = picked->imageScaledToPixelSize(width, height);
        if (!stored || !FileSystem::writeFileAtomically(backgroundPath, UIImageJPEGRepresentation(stored.get(), 1.0)))
            std::abort();
    }

    std::string m_root;
};

// The home screen shows the app's scene (its controller kept across openings), then takes
// away whatever lock screen the gate put over it, ready for the next round.
void appear(SBApplicationSceneViewController& scene)
{
    msgSend<void(bool)>(&scene, "viewDidAppear:", true);
    for (auto& child : std::vector(scene.childViewControllers())) {
        child->view()->removeFromSuperview();
        child->removeFromParentViewController();
    }
}

std::shared_ptr<SBApplicationSceneViewController> sceneFor(const char* bundle)
{
    auto scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(bundle));
    UIApplication::sharedApplication().keyWindow()->addSubview(scene->view());
    return scene;
}

void BM_SceneAppearance_WithoutGate(benchmark::State& state)
{
    GateDevice::shared();
    if (GateDevice::gateLoaded()) {
        state.SkipWithError("the gate is already loaded in this process; run this benchmark first");
        return;
    }
    auto scene = sceneFor(lockedApp);
    for (auto _ : state)
        appear(*scene);
    scene->view()->removeFromSuperview();
}
BENCHMARK(BM_SceneAppearance_WithoutGate);

// A picture read and decoded whole, at its own size, as nothing is cached.
void decodeWhole(const std::string& devicePath)
{
    auto bytes = FileSystem::readFile(devicePath);
    auto image = bytes ? UIImage::imageWithData(*bytes) : nullptr;
    if (!image || !image->cairoSurface())
        std::abort();
}

// Empties the picture cache outside the timed part, for the cost of a first appearance.
void startCold(benchmark::State& state)
{
    state.PauseTiming();
    PictureCache::shared().clear();
    state.ResumeTiming();
}

// The photo the background was picked from, decoded whole.
void BM_Floor_DecodeBackground(benchmark::State& state)
{
    GateDevice::shared();
    for (auto _ : state)
        decodeWhole(pickedPhotoPath);
}
BENCHMARK(BM_Floor_DecodeBackground)->Unit(benchmark::kMillisecond);

// Arg 0: an app that is not locked (the decision only). 1: a locked app, whose pattern lock is
// built over the scene at every appearance, every picture cache emptied first. 2: the same, the
// background picture already seen.
void BM_SceneAppearance_WithGate(benchmark::State& state)
{
    GateDevice::shared();
    if (!GateDevice::loadGate()) {
        state.SkipWithError(::dlerror());
        return;
    }
    bool locked = state.range(0) != 0;
    bool cold = state.range(0) == 1;
    auto scene = sceneFor(locked ? lockedApp : openApp);
    appear(*scene);
    for (auto _ : state) {
        if (cold)
            startCold(state);
        appear(*scene);
    }
    scene->view()->removeFromSuperview();
}
BENCHMARK(BM_SceneAppearance_WithGate)->Arg(0)->Arg(1)->Arg(2);

// A locked app's appearance and the first frame it shows, cold: the background is decoded there,
// at the screen's pixel size. Warm: the home screen has shown it before and keeps its pixels.
void firstFrame(benchmark::State& state, bool cold)
{
    GateDevice::shared();
    if (!GateDevice::loadGate()) {
        state.SkipWithError(::dlerror());
        return;
    }
    auto scene = sceneFor(lockedApp);
    auto& window = *UIApplication::sharedApplication().keyWindow();
    for (auto _ : state) {
        if (cold)
            startCold(state);
        msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
        benchmark::DoNotOptimize(Renderer::render(window));
        state.PauseTiming();
        appear(*scene);
        state.ResumeTiming();
    }
    scene->view()->removeFromSuperview();
}

void BM_SceneAppearance_FirstFrame(benchmark::State& state) { firstFrame(state, true); }
BENCHMARK(BM_SceneAppearance_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_SceneAppearance_FirstFrameWarm(benchmark::State& state) { firstFrame(state, false); }
BENCHMARK(BM_SceneAppearance_FirstFrameWarm)->Unit(benchmark::kMillisecond);

void BM_PictureLock_DecodeAlone(benchmark::State& state)
{
    GateDevice::shared();
    for (auto _ : state)
        for (int n = 1; n <= 6; ++n)
            decodeWhole(std::string(pictureDirectory) + "/lock" + std::to_string(n) + ".png");
}
BENCHMARK(BM_PictureLock_DecodeAlone)->Unit(benchmark::kMillisecond);

// Cold: the six pictures never seen before.
void BM_PictureLock_Build(benchmark::State& state)
{
    GateDevice::shared();
    for (auto _ : state) {
        startCold(state);
        benchmark::DoNotOptimize(std::make_shared<ImageLockView>(UIScreen::mainScreen().bounds()));
    }
}
BENCHMARK(BM_PictureLock_Build)->Unit(benchmark::kMillisecond);

// Cold, built and drawn once: the tiles' pictures are decoded there, at the tiles' pixel size.
void BM_PictureLock_BuildAndDraw(benchmark::State& state)
{
    GateDevice::shared();
    for (auto _ : state) {
        startCold(state);
        auto view = std::make_shared<ImageLockView>(UIScreen::mainScreen().bounds());
        benchmark::DoNotOptimize(Renderer::render(*view));
    }
}
BENCHMARK(BM_PictureLock_BuildAndDraw)->Unit(benchmark::kMillisecond);

// A frame of the home screen while a finger draws on the pattern lock over an app: its
// background picture under the grid, at the device's two pixels per point. The finger moves
// from dot 1 through 2 and 3 to 6 in steps of 10 points, one frame per step, as a window shows
// them; lifting and touching down again at the end of a round is not timed.
void BM_RenderFrame_PatternLock(benchmark::State& state)
{
    GateDevice::shared();
    if (!GateDevice::loadGate()) {
        state.SkipWithError(::dlerror());
        return;
    }
    auto scene = sceneFor(lockedApp);
    msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
    if (lockScreensOver(*scene) != std::vector<std::string> { "pattern" }) {
        state.SkipWithError("no pattern lock over the locked app");
        return;
    }
    auto& window = *UIApplication::sharedApplication().keyWindow();
    auto layout = circlLockLayout(window.bounds().size, UIScreen::mainScreen().bounds().size.height);
    std::vector<CGPoint> path;
    CGPoint from { layout.dots[0].midX(), layout.dots[0].midY() };
    for (int dot : { 2, 3, 6 }) {
        CGPoint to { layout.dots[dot - 1].midX(), layout.dots[dot - 1].midY() };
        int steps = static_cast<int>(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 10));
        for (int i = 1; i <= steps; ++i)
            path.push_back({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
        from = to;
    }

    Renderer renderer;
    auto touchDown = [&] {
        window.sendTouch(UITouchPhase::Began, { layout.dots[0].midX(), layout.dots[0].midY() });
        renderer.renderFrame(window);
    };
    touchDown();
    size_t step = 0;
    double damaged = 0;
    for (auto _ : state) {
        if (step == path.size()) {
            state.PauseTiming();
            window.sendTouch(UITouchPhase::Ended, path.back());
            renderer.renderFrame(window);
            touchDown();
            step = 0;
            state.ResumeTiming();
        }
        window.sendTouch(UITouchPhase::Moved, path[step++]);
        renderer.renderFrame(window);
        for (auto& rect : renderer.damagedRects())
            damaged += static_cast<double>(rect.width) * rect.height;
    }
    window.sendTouch(UITouchPhase::Ended, path[step > 0 ? step - 1 : 0]);
    // Pixels redrawn per frame, of the 750 x 1334 screen.
    state.counters["damaged_px"] = benchmark::Counter(damaged, benchmark::Counter::kAvgIterations);
    appear(*scene);
    scene->view()->removeFromSuperview();
}
BENCHMARK(BM_RenderFrame_PatternLock)->Unit(benchmark::kMillisecond);

// Resident memory of a home-screen host process (KiB) once it is ready and has shown an app.
long hostResidentKiB(const std::string& root)
{
    BenchHost host(QUILLMOOR_SPRINGBOARD_HOST, root);
    if (!host.ready() || !host.send(std::string("open ") + lockedApp))
        return -1;
    return host.residentKiB();
}

bool installDevice(const std::string& root, bool withGate)
{
    if (!runProgram({ QUILLMOOR_DRIVER, "install", "--root", root }))
        return false;
    GateDevice::shared();
    DeviceRoot::setPath(root);
    PlistDictionary store { { "AllLockOn", "yes" }, { "CirclePassWordOn", "yes" }, { lockedApp, true } };
    bool ok = PropertyList::writeToFile(store, storePath);
    // Without its filter the home screen does not inject the gate.
    if (!withGate)
        ok = ok && FileSystem::removeItem("/Library/MobileSubstrate/DynamicLibraries/Quillmoor.plist");
    GateDevice::shared();
    return ok;
}

void BM_HostResidentMemory(benchmark::State& state)
{
    auto folder = std::filesystem::temp_directory_path();
    std::string withGate = (folder / "quillmoor-rss-gate-XXXXXX").string();
    std::string withoutGate = (folder / "quillmoor-rss-plain-XXXXXX").string();
    if (!::mkdtemp(withGate.data()) || !::mkdtemp(withoutGate.data()) || !installDevice(withGate, true) || !installDevice(withoutGate, false)) {
        state.SkipWithError("cannot install the devices");
        return;
    }
    long gate = 0, plain = 0;
    for (auto _ : state) {
        gate = hostResidentKiB(withGate);
        plain = hostResidentKiB(withoutGate);
    }
    std::error_code error;
    std::filesystem::remove_all(withGate, error);
    std::filesystem::remove_all(withoutGate, error);
    if (gate < 0 || plain < 0) {
        state.SkipWithError("a host did not start");
        return;
    }
    state.counters["host_KiB"] = static_cast<double>(plain);
    state.counters["gate_KiB"] = static_cast<double>(gate - plain);
}
BENCHMARK(BM_HostResidentMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}
