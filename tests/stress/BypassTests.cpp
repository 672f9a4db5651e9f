// No way past a lock screen but the one the system promises: the stored pattern (or any
// drawing when none is stored), a passed biometric evaluation, the three right pictures, or an
// unlock younger than the memory-unlock time. The gate runs injected into this process, as in
// the home screen; touches enter through the window as a finger makes them.
#include "hosts/springboard/LockScreens.h"
#include "platform/auth/LAContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotifyCenter.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"
#include "sim/KnownDevicePaths.h"
#include "tests/model/GateHarness.h"
#include "tests/unit/AllocationFault.h"
#include "tests/unit/PixelDifference.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;
constexpr const char* timesPath = KnownDevicePaths::unlockTimeStore;
constexpr const char* app = "com.example.notes";
constexpr double startOfTime = Clock::startOfVirtualTime;

// The grid of a screen-sized lock on a 375 x 667 screen: dot n's 68-point square, and Cancel.
CGRect dotSquare(int dot)
{
    static const double xs[] = { 32, 153, 275 };
    static const double ys[] = { 120, 281, 443 };
    return CGRectMake(xs[(dot - 1) % 3], ys[(dot - 1) / 3], 68, 68);
}
CGPoint centre(int dot) { return { dotSquare(dot).midX(), dotSquare(dot).midY() }; }
const CGRect cancelButton = CGRectMake(157.5, 567, 60, 30);
const CGPoint cancelPoint { 187.5, 582 };
const CGPoint biometricIcon { 187.5, 333.5 };
const CGPoint retryButton { 187.5, 413.5 };

class Bypass : public ::testing::Test {
protected:
    // One device for the whole process, as the gate listens for saves in the folder it first saw.
    static void SetUpTestSuite()
    {
        static const bool ready = [] {
            static TemporaryFolder device("quillmoor-bypass");
            DeviceRoot::setPath(device.path().string());
            FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
            // The pictures the package installs: dots, the biometric icons, the selection badge.
            std::filesystem::create_directories(device.path() / "Library");
            for (const char* folder : { "Library/QuillmoorImage", "Library/Cache" })
                std::filesystem::copy(std::filesystem::path(QUILLMOOR_DEVICE_FILES) / folder, device.path() / folder,
                    std::filesystem::copy_options::recursive);
            GateHarness::load();
            UIApplication::sharedApplication().keyWindow()->setFrame(UIScreen::mainScreen().bounds());
            return true;
        }();
        ASSERT_TRUE(ready);
    }

    void SetUp() override
    {
        FileSystem::removeItem(timesPath);
        Clock::setVirtual(startOfTime);
        LAContext::resetScript();
    }
    void TearDown() override
    {
        for (auto& [name, scene] : scenes)
            scene->view()->removeFromSuperview();
    }

    // The lock options as the Settings app saves them: the file, then the notification.
    void save(PlistDictionary store)
    {
        store.try_emplace("AllLockOn", "yes");
        store.try_emplace("CirclePassWordOn", "no");
        store.try_emplace("FaceIDOn", "no");
        store.try_emplace(app, true);
        ASSERT_TRUE(PropertyList::writeToFile(store, storePath));
        // The first decision makes the configuration, which then listens for saves.
        GateHarness::appearFresh("com.example.warmup");
        CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), KnownDevicePaths::changeNotification, nullptr, nullptr, true);
        RunLoop::main().runUntilIdle();
    }

    UIWindow& window() { return *UIApplication::sharedApplication().keyWindow(); }

    // The user opens the app: its scene controller, kept across openings, comes to the front.
    SBApplicationSceneViewController& open(const std::string& bundle = app)
    {
        auto& scene = scenes[bundle];
        if (!scene)
            scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(bundle));
        for (auto& [name, other] : scenes)
            other->view()->removeFromSuperview();
        window().addSubview(scene->view());
        msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
        RunLoop::main().runUntilIdle();
        return *scene;
    }

    std::vector<std::string> covers(const std::string& bundle = app) { return lockScreensOver(*scenes[bundle]); }

    void touch(UITouchPhase phase, CGPoint point)
    {
        window().sendTouch(phase, point);
        RunLoop::main().runUntilIdle();
    }
    void tap(CGPoint point)
    {
        window().tap(point);
        RunLoop::main().runUntilIdle();
    }

    std::optional<std::int64_t> unlockMoment()
    {
        auto times = PropertyList::dictionaryWithContentsOfFile(timesPath);
        if (!times || !times->count(app))
            return std::nullopt;
        auto* moment = times->at(app).asInteger();
        return moment ? std::optional(*moment) : std::nullopt;
    }

    std::map<std::string, std::shared_ptr<SBApplicationSceneViewController>> scenes;
};

// What the grid makes of one finger, by its promised geometry: a touch that starts on Cancel
// belongs to the button; otherwise every reported location inside a dot's square adds that
// dot once, in order.
class FingerModel {
public:
    void began(CGPoint p)
    {
        m_text.clear();
        m_onGrid = !cancelButton.contains(p);
        moved(p);
    }
    void moved(CGPoint p)
    {
        if (!m_onGrid)
            return;
        for (int dot = 1; dot <= 9; ++dot)
            if (dotSquare(dot).contains(p) && m_text.find(char('0' + dot)) == std::string::npos)
                m_text += char('0' + dot);
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    bool m_onGrid { true };
};

CGPoint anywhere(std::mt19937& random)
{
    std::uniform_real_distribution<double> x(0, 375), y(0, 667), near(-50, 50);
    switch (random() % 6) {
    case 0:
    case 1:
    case 2: {
        CGRect square = dotSquare(1 + static_cast<int>(random() % 9));
        return { square.midX() + near(random), square.midY() + near(random) };
    }
    case 3:
        return { cancelButton.midX() + near(random) / 2, cancelButton.midY() + near(random) / 4 };
    default:
        return { x(random), y(random) };
    }
}

struct StoredPattern {
    const char* name;
    std::optional<std::string> pattern;
};
void PrintTo(const StoredPattern& row, std::ostream* out) { *out << row.name; }

class PatternTouches : public Bypass, public ::testing::WithParamInterface<StoredPattern> { };

TEST_P(PatternTouches, OpenOnlyWhenTheDrawingIsTheStoredPattern)
{
    PlistDictionary store { { "CirclePassWordOn", "yes" }, { "FaceIDOn", "no" }, { "SaveLockTime", "0" } };
    if (GetParam().pattern)
        store["CirclePassWord"] = *GetParam().pattern;
    save(store);
    open();
    ASSERT_EQ(covers(), std::vector<std::string> { "pattern" });

    unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int opened = 0;
    for (int gesture = 0; gesture < 300; ++gesture) {
        FingerModel finger;
        std::vector<std::pair<UITouchPhase, CGPoint>> touches { { UITouchPhase::Began, anywhere(random) } };
        finger.began(touches.back().second);
        for (unsigned moves = random() % 10; moves > 0; --moves) {
            touches.push_back({ UITouchPhase::Moved, anywhere(random) });
            finger.moved(touches.back().second);
        }
        touches.push_back({ random() % 6 == 0 ? UITouchPhase::Cancelled : UITouchPhase::Ended, anywhere(random) });
        for (auto [phase, point] : touches)
            touch(phase, point);

        const std::string& drawn = finger.text();
        bool accepted = !drawn.empty() && (!GetParam().pattern || drawn == *GetParam().pattern);
        std::string described = drawn.empty() ? "nothing" : drawn;
        for (auto [phase, point] : touches)
            described += " " + std::to_string(static_cast<int>(phase)) + "@" + std::to_string(point.x) + "," + std::to_string(point.y);
        ASSERT_EQ(covers().empty(), accepted) << "gesture " << gesture << " drew " << described;
        if (accepted) {
            ++opened;
            open();
            ASSERT_EQ(covers(), std::vector<std::string> { "pattern" }) << "opened again after gesture " << gesture;
        }
    }
    // Without a stored pattern every finger that touched a dot opened the app: many did.
    if (!GetParam().pattern) {
        EXPECT_GT(opened, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(Bypass, PatternTouches,
    ::testing::Values(StoredPattern { "FiveDots", "14789" }, StoredPattern { "OneDot", "5" }, StoredPattern { "EveryDot", "123456789" },
        StoredPattern { "PastTheMiddle", "1397" }, StoredPattern { "NoneStored", std::nullopt }),
    [](const auto& row) { return row.param.name; });

TEST_F(Bypass, CancelNeverOpens)
{
    save({ { "CirclePassWordOn", "yes" }, { "CirclePassWord", "14789" }, { "SaveLockTime", "30" } });
    open();
    for (int i = 0; i < 20; ++i)
        tap(cancelPoint);
    EXPECT_EQ(covers(), std::vector<std::string> { "pattern" });

    msgSend<void(NSString)>(scenes[app].get(), "showImageLockView:", std::string(app));
    RunLoop::main().runUntilIdle();
    for (int i = 0; i < 20; ++i)
        tap(cancelPoint);
    EXPECT_EQ(covers(), (std::vector<std::string> { "pattern", "picture" }));
    EXPECT_EQ(unlockMoment(), std::nullopt);
}

TEST_F(Bypass, OnlyAPassedBiometricEvaluationOpens)
{
    save({ { "CirclePassWordOn", "no" }, { "FaceIDOn", "yes" }, { "SaveLockTime", "30" } });
    LAContext::setBiometry(LABiometryType::FaceID);
    open();
    std::mt19937 random(7);
    int prompts = 0;
    for (auto outcome : { LAOutcome::Fail, LAOutcome::Cancel, LAOutcome::Fail, LAOutcome::Cancel }) {
        LAContext::queueOutcome(outcome);
        tap(biometricIcon);
        ++prompts;
        // With no outcome queued the evaluation fails too.
        tap(biometricIcon);
        ++prompts;
        // Taps anywhere but the icon ask nothing.
        for (int i = 0; i < 10; ++i) {
            CGPoint point { std::uniform_real_distribution<double>(0, 375)(random), std::uniform_real_distribution<double>(0, 300)(random) };
            tap(point);
        }
        ASSERT_EQ(covers(), std::vector<std::string> { "biometric" });
    }
    EXPECT_EQ(LAContext::promptCount(), prompts);
    EXPECT_EQ(unlockMoment(), std::nullopt);
    LAContext::queueOutcome(LAOutcome::Pass);
    tap(cancelPoint);
    EXPECT_EQ(covers(), std::vector<std::string> { "biometric" });
    tap(biometricIcon);
    EXPECT_TRUE(covers().empty());
    EXPECT_EQ(unlockMoment(), static_cast<std::int64_t>(startOfTime));
}

TEST_F(Bypass, EveryWrongPickKeepsThePictureLock)
{
    save({ { "SaveLockTime", "30" } });
    open();
    msgSend<void(NSString)>(scenes[app].get(), "showImageLockView:", std::string(app));
    RunLoop::main().runUntilIdle();
    auto pick = [&](int picture) {
        for (auto& view : UIViewQuery::visibleViews(window()))
            if (view->accessibilityIdentifier() == "lock" + std::to_string(picture))
                return tap(UIViewQuery::tapPoint(*view, window()));
        FAIL() << "picture " << picture << " is not shown";
    };
    // Every three pictures but 1, 2, 3, in every order; Retry after a partial pick.
    std::vector<int> pictures { 1, 2, 3, 4, 5, 6 };
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b)
            for (int c = b + 1; c <= 6; ++c) {
                if (a == 1 && b == 2 && c == 3)
                    continue;
                std::vector<int> order { a, b, c };
                do {
                    pick(order[0]);
                    pick(order[1]);
                    tap(retryButton);
                    for (int picture : order)
                        pick(picture);
                    ASSERT_EQ(covers(), std::vector<std::string> { "picture" }) << order[0] << order[1] << order[2];
                } while (std::next_permutation(order.begin(), order.end()));
            }
    EXPECT_EQ(unlockMoment(), std::nullopt);
    pick(3);
    pick(1);
    pick(2);
    EXPECT_TRUE(covers().empty());
}

TEST_F(Bypass, ASecondAppearanceAddsAChallengeAndRemovesNone)
{
    save({ { "CirclePassWordOn", "yes" }, { "CirclePassWord", "5" }, { "SaveLockTime", "30" } });
    open();
    open();
    EXPECT_EQ(covers(), (std::vector<std::string> { "pattern", "pattern" }));
    // The top one goes; the unlock it records spares the next appearance, not the lock below.
    tap(centre(5));
    EXPECT_EQ(covers(), std::vector<std::string> { "pattern" });
    open();
    EXPECT_EQ(covers(), std::vector<std::string> { "pattern" });
}

struct ClockMove {
    const char* name;
    double unlockedAt;
    double openedAt;
    bool deviceLockedBetween;
    bool challenged;
};
void PrintTo(const ClockMove& row, std::ostream* out) { *out << row.name; }

class ClockMoves : public Bypass, public ::testing::WithParamInterface<ClockMove> { };

TEST_P(ClockMoves, SpareOnlyARecentUnlockInThePast)
{
    save({ { "CirclePassWordOn", "yes" }, { "CirclePassWord", "5" }, { "SaveLockTime", "60" } });
    Clock::setVirtual(GetParam().unlockedAt);
    open();
    tap(centre(5));
    ASSERT_TRUE(covers().empty());
    if (GetParam().deviceLockedBetween)
        msgSend<void()>(&SBUIController::sharedInstance(), "_deviceUILocked");
    Clock::setVirtual(GetParam().openedAt);
    open();
    EXPECT_EQ(!covers().empty(), GetParam().challenged);
}

constexpr double after2038 = 2147483648.0 + 1000;

INSTANTIATE_TEST_SUITE_P(Bypass, ClockMoves,
    ::testing::Values(ClockMove { "Recent", startOfTime, startOfTime + 59.5, false, false },
        ClockMove { "ExactlyTheMemoryTime", startOfTime, startOfTime + 60, false, true },
        ClockMove { "Older", startOfTime, startOfTime + 3600, false, true },
        ClockMove { "ClockSetBack", startOfTime, startOfTime - 1, false, true },
        ClockMove { "ClockSetFarBack", startOfTime, 0, false, true },
        ClockMove { "DeviceLockedInBetween", startOfTime, startOfTime + 1, true, true },
        ClockMove { "RecentAfter2038", after2038, after2038 + 30, false, false },
        ClockMove { "OlderAfter2038", after2038, after2038 + 61, false, true },
        ClockMove { "BackFromAfter2038", after2038, startOfTime, false, true },
        ClockMove { "FractionalUnlockMoment", startOfTime + 0.9, startOfTime + 60.5, false, true }),
    [](const auto& row) { return row.param.name; });

// Another library's hook on one of the gate's presenting operations, for as long as it lives.
// Such a hook may fail after the lock screen joined the scene (HalfBuilt), or before (Fails).
class HookedOperation {
public:
    enum Kind {
        HalfBuilt,
        Fails
    };
    HookedOperation(SEL operation, Kind kind)
        : m_operation(operation)
    {
        EXPECT_TRUE(MSHookMessageEx(sceneClass(), operation, kind == HalfBuilt ? &halfBuilt : &fails, &previous()[std::string(operation)]));
    }
    ~HookedOperation()
    {
        MSHookMessageEx(sceneClass(), m_operation, previous()[std::string(m_operation)], static_cast<IMP<void, NSString>*>(nullptr));
    }

private:
    static Class sceneClass() { return objc_getClass("SBApplicationSceneViewController"); }
    static std::map<std::string, IMP<void, NSString>>& previous()
    {
        static std::map<std::string, IMP<void, NSString>> operations;
        return operations;
    }
    static void halfBuilt(id self, SEL sel, NSString bundleIdentifier)
    {
        previous()[std::string(sel)](self, sel, std::move(bundleIdentifier));
        throw std::runtime_error("failed after the lock screen was added");
    }
    static void fails(id, SEL, NSString) { throw std::bad_alloc(); }
    SEL m_operation;
};

// What a person sees of a locked app: nothing. The app's screen is painted one vivid colour,
// then another, and the picture of the scene with its lock screens must not change at all.
long appPixelsShowing(UIViewController& scene)
{
    auto sceneView = static_cast<SBApplicationSceneViewController&>(scene).sceneView();
    auto paint = std::make_shared<UIView>(sceneView->bounds());
    sceneView->addSubview(paint);
    Renderer::Options options;
    options.statusBar = false;
    paint->setBackgroundColor(UIColor::colorWithRGBA(1, 0, 1, 1));
    auto magenta = Renderer::render(*scene.view(), options);
    paint->setBackgroundColor(UIColor::colorWithRGBA(0, 1, 0, 1));
    auto green = Renderer::render(*scene.view(), options);
    paint->removeFromSuperview();
    return differingPixels(*magenta, *green);
}

constexpr long wholeScreen = 750L * 1334;

struct CoveredApp {
    const char* name;
    PlistDictionary store;
    // The owner's background picture, half transparent as a saved screenshot can be.
    bool backgroundPicture;
    // The six pictures of the picture lock.
    bool lockPictures;
    // A picture whose reading runs out of memory, so the lock screen is built plainer.
    const char* failingPicture;
    // No lock screen can be built at all: the white cover stands in.
    bool nothingBuilds;
    // The picture lock, sent to an app the decision leaves open.
    bool pictureLock;
    std::vector<std::string> covers;
};
void PrintTo(const CoveredApp& row, std::ostream* out) { *out << row.name; }

class CoveredApps : public Bypass, public ::testing::WithParamInterface<CoveredApp> {
protected:
    void SetUp() override
    {
        Bypass::SetUp();
        FileSystem::removeItem(KnownDevicePaths::pictureFolder);
        LAContext::setBiometry(LABiometryType::FaceID);
    }
    void TearDown() override
    {
        if (GetParam().failingPicture)
            FileSystem::setReadFault(GetParam().failingPicture, FileSystem::ReadFault::None);
        FileSystem::removeItem(KnownDevicePaths::pictureFolder);
        Bypass::TearDown();
    }
};

TEST_P(CoveredApps, NoPixelOfTheAppShowsThroughTheLockScreen)
{
    const CoveredApp& row = GetParam();
    FileSystem::createDirectory(KnownDevicePaths::pictureFolder, true);
    if (row.backgroundPicture) {
        auto picture = UIImage::imageWithColor(UIColor::colorWithRGBA(0.2, 0.4, 0.9, 0.5), { 375, 667 });
        ASSERT_TRUE(FileSystem::writeFileAtomically(KnownDevicePaths::backgroundPicture, picture->pngRepresentation()));
    }
    for (int n = 1; row.lockPictures && n <= 6; ++n) {
        auto bytes = FileSystem::readLocalFile(std::string(QUILLMOOR_FIXTURES) + "/lock" + std::to_string(n) + ".png", 1 << 20);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(FileSystem::writeFileAtomically(std::string(KnownDevicePaths::pictureFolder) + "/lock" + std::to_string(n) + ".png", *bytes));
    }
    if (row.failingPicture)
        FileSystem::setReadFault(row.failingPicture, FileSystem::ReadFault::NoMemory);
    save(row.store);
    auto& scene = open();
    if (row.nothingBuilds) {
        // Memory runs short from the lock screen's first allocation on, for fewer and fewer
        // allocations, until neither lock screen can be built but the cover can.
        for (std::size_t fail = 400; fail > 0 && covers() != std::vector<std::string> { "cover" }; --fail) {
            for (auto& view : std::vector(scene.view()->subviews()))
                if (view.get() != static_cast<SBApplicationSceneViewController&>(scene).sceneView())
                    view->removeFromSuperview();
            for (auto& child : std::vector(scene.childViewControllers()))
                child->removeFromParentViewController();
            std::string identifier = app;
            AllocationFault::arm(1, fail);
            msgSend<void(NSString)>(&scene, "showCircleLockView:", std::move(identifier));
            AllocationFault::disarm();
        }
    }
    if (row.pictureLock) {
        ASSERT_EQ(appPixelsShowing(scene), wholeScreen) << "the open app is seen whole";
        msgSend<void(NSString)>(&scene, "showImageLockView:", std::string(app));
        RunLoop::main().runUntilIdle();
    }
    ASSERT_EQ(covers(), row.covers);
    EXPECT_EQ(appPixelsShowing(scene), 0);
    if (row.pictureLock && row.lockPictures) {
        for (int picture : { 1, 2, 3 })
            for (auto& view : UIViewQuery::visibleViews(window()))
                if (view->accessibilityIdentifier() == "lock" + std::to_string(picture))
                    tap(UIViewQuery::tapPoint(*view, window()));
        EXPECT_TRUE(covers().empty());
        EXPECT_EQ(appPixelsShowing(scene), wholeScreen) << "the picture lock leaves nothing over the app";
    }
}

const PlistDictionary patternStyle { { "CirclePassWordOn", "yes" }, { "CirclePassWord", "5" } };
const PlistDictionary biometricStyle { { "FaceIDOn", "yes" } };
const PlistDictionary openApp { { "AllLockOn", "no" } };

INSTANTIATE_TEST_SUITE_P(Bypass, CoveredApps,
    ::testing::Values(CoveredApp { "PatternOverAPicture", patternStyle, true, false, nullptr, false, false, { "pattern" } },
        CoveredApp { "PatternWithoutPicture", patternStyle, false, false, nullptr, false, false, { "pattern" } },
        CoveredApp { "PlainPattern", patternStyle, true, false, KnownDevicePaths::backgroundPicture, false, false, { "pattern" } },
        CoveredApp { "Biometric", biometricStyle, false, false, nullptr, false, false, { "biometric" } },
        CoveredApp { "PlainBiometric", biometricStyle, false, false, "/Library/QuillmoorImage/faceid.png", false, false, { "biometric" } },
        CoveredApp { "PictureLock", openApp, false, true, nullptr, false, true, { "picture" } },
        CoveredApp { "PictureLockWithoutPictures", openApp, false, false, nullptr, false, true, { "picture" } },
        CoveredApp { "CoverWhenNoLockScreenBuilds", openApp, false, false, nullptr, true, false, { "cover" } }),
    [](const auto& row) { return row.param.name; });

// The hook stands in front of the home screen's own viewDidAppear:, which must run once at each
// appearance, whatever the decision found and whatever failed on the way.
TEST_F(Bypass, TheHomeScreensOwnViewDidAppearRunsOncePerAppearance)
{
    const struct {
        const char* name;
        PlistDictionary store;
        const char* bundle;
        bool storeUnreadable;
        bool operationFails;
        std::vector<std::string> coversAfterTwo;
    } rows[] = {
        { "locked by pattern", patternStyle, app, false, false, { "pattern", "pattern" } },
        { "locked by biometry", biometricStyle, app, false, false, { "biometric", "biometric" } },
        { "an app without an entry", patternStyle, "com.example.mail", false, false, {} },
        { "the master switch off", openApp, app, false, false, {} },
        { "the store unreadable", patternStyle, app, true, false, {} },
        { "the installed operation fails", patternStyle, app, false, true, { "pattern", "pattern" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        save(row.store);
        if (row.storeUnreadable)
            FileSystem::setReadFault(storePath, FileSystem::ReadFault::NoMemory);
        std::optional<HookedOperation> failing;
        if (row.operationFails)
            failing.emplace("showCircleLockView:", HookedOperation::Fails);
        auto& scene = open(row.bundle);
        EXPECT_EQ(scene.appearances(), 1);
        open(row.bundle);
        EXPECT_EQ(scene.appearances(), 2);
        failing.reset();
        FileSystem::setReadFault(storePath, FileSystem::ReadFault::None);
        EXPECT_EQ(covers(row.bundle), row.coversAfterTwo);
        TearDown();
        scenes.clear();
    }
    // Spared by a recent unlock.
    save({ { "CirclePassWordOn", "yes" }, { "CirclePassWord", "5" }, { "SaveLockTime", "30" } });
    auto& scene = open();
    tap(centre(5));
    open();
    EXPECT_EQ(scene.appearances(), 2);
    EXPECT_TRUE(covers().empty());
}

// A presenting operation that fails after its lock screen joined the scene leaves nothing of it
// behind: the plainer lock screen stands alone, the only child controller, and once it is passed
// the scene holds no lock at all.
TEST_F(Bypass, ALockScreenThatFailsHalfBuiltLeavesNothingBehind)
{
    const struct {
        const char* operation;
        PlistDictionary store;
        const char* kind;
    } rows[] = {
        { "showCircleLockView:", patternStyle, "pattern" },
        { "showFaceIDLockView:", biometricStyle, "biometric" },
    };
    LAContext::setBiometry(LABiometryType::FaceID);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        save(row.store);
        std::optional<HookedOperation> failing(std::in_place, row.operation, HookedOperation::HalfBuilt);
        auto& scene = open();
        failing.reset();
        EXPECT_EQ(covers(), std::vector<std::string> { row.kind });
        ASSERT_EQ(scene.childViewControllers().size(), 1u);
        EXPECT_EQ(scene.childViewControllers()[0]->view()->superview(), scene.view());

        LAContext::queueOutcome(LAOutcome::Pass);
        tap(std::string(row.kind) == "pattern" ? centre(5) : biometricIcon);
        EXPECT_TRUE(covers().empty());
        EXPECT_TRUE(scene.childViewControllers().empty());
        TearDown();
        scenes.clear();
        FileSystem::removeItem(timesPath);
    }
}

}
