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
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

}
