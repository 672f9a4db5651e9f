// The launch gate injected into a process whose allocations can be made to fail at any point:
// whatever fails, nothing unwinds into the home screen, and a locked app stays covered.

#include "hosts/springboard/LockScreens.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Runtime.h"
#include "platform/springboard/SpringBoard.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "tests/model/GateHarness.h"
#include "tests/unit/AllocationFault.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* app = "com.example.notes";
// More than any one appearance allocates: a run that reaches it went through without a failure.
constexpr std::size_t allocationsToTry = 20000;
// A message send hands the operation its own copy of the identifier: the home screen's
// allocation, before the gate runs.
constexpr std::size_t sendersCopy = 1;

class GateUnderFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        GateHarness::load();
        SystemLog::setSink([this](std::string_view line) {
            AllocationFault::Pause pause;
            m_lines.emplace_back(line);
        });
        FileSystem::createDirectory("/var/mobile/Library/Preferences/Quillmoor", true);
        FileSystem::createDirectory("/Library/QuillmoorImage", true);
        FileSystem::createDirectory("/Library/Cache", true);
        auto picture = UIImage::imageWithColor(UIColor::colorWithWhite(0.4, 1), { 40, 30 })->pngRepresentation();
        for (auto* path : { "/Library/QuillmoorImage/tvn_circle_normal.png", "/Library/QuillmoorImage/tvn_circle_selected.png",
                 "/Library/QuillmoorImage/tvn_circle_wrong.png", "/Library/QuillmoorImage/faceid.png", "/Library/QuillmoorImage/touchid.png",
                 "/Library/Cache/imageLockSelected.png", "/var/mobile/Library/Preferences/Quillmoor/customCircleLockBg.png" })
            FileSystem::writeFileAtomically(path, picture);
        for (int n = 1; n <= 6; ++n)
            FileSystem::writeFileAtomically("/var/mobile/Library/Preferences/Quillmoor/lock" + std::to_string(n) + ".png", picture);
    }
    void TearDown() override
    {
        AllocationFault::disarm();
        SystemLog::setSink(nullptr);
    }

    void useStyle(const char* style, const char* language = "0")
    {
        PlistDictionary store { { "AllLockOn", "yes" }, { "CirclePassWord", "14789" }, { app, true }, { "AppLockLanguage", language },
            { "CirclePassWordOn", "no" }, { "FaceIDOn", "no" } };
        store[style] = "yes";
        ASSERT_TRUE(PropertyList::writeToFile(store, "/var/mobile/Library/Preferences/com.apple.quillmoor.plist"));
        GateHarness::deliverChangeNotification();
    }

    bool logged(std::string_view text) const
    {
        for (auto& line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::shared_ptr<SBApplicationSceneViewController> newScene()
    {
        auto scene = std::make_shared<SBApplicationSceneViewController>(std::make_shared<SBApplication>(app));
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        window->addSubview(scene->view());
        return scene;
    }

    TemporaryDeviceRoot m_root;
    std::vector<std::string> m_lines;
    std::shared_ptr<UIWindow> window;
};

struct Road {
    const char* name;
    // The style switch the store turns on; empty for the picture lock, which only its operation shows.
    const char* style;
    const char* kind;
    std::size_t fail;
};
void PrintTo(const Road& row, std::ostream* out) { *out << row.name; }

class EveryAllocation : public GateUnderFailure, public ::testing::WithParamInterface<Road> { };

// An appearance of a locked app (or the picture lock's operation) is run once for every
// allocation it makes, that allocation failing (and, for good, every later one). Nothing may
// unwind into the home screen, whose own viewDidAppear: still runs once. Memory short for a
// moment never leaves the app open once the decision is made: it is covered by its own kind of
// lock screen, without the picture that failed.
TEST_P(EveryAllocation, NothingEscapesAndTheLockedAppStaysCovered)
{
    auto& road = GetParam();
    useStyle(*road.style ? road.style : "CirclePassWordOn");
    std::size_t runs = 0;
    for (std::size_t n = *road.style ? 0 : sendersCopy; n < allocationsToTry; ++n, ++runs) {
        m_lines.clear();
        auto scene = newScene();
        bool escaped = false;
        std::string identifier = app;
        AllocationFault::arm(n, road.fail);
        try {
            if (*road.style)
                msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
            else
                msgSend<void(NSString)>(scene.get(), "showImageLockView:", std::move(identifier));
        } catch (...) {
            escaped = true;
        }
        AllocationFault::disarm();
        bool struck = AllocationFault::struck();
        auto covers = lockScreensOver(*scene);
        SCOPED_TRACE("allocation " + std::to_string(n));
        EXPECT_FALSE(escaped);
        if (*road.style) {
            EXPECT_EQ(scene->appearances(), 1);
        }
        if (road.fail == 1) {
            // Only a failure before the decision opens the app, as a store that cannot be read does.
            bool undecided = *road.style && logged("Quillmoor: the lock decision failed") && !logged("covering a locked app failed");
            if (!undecided) {
                ASSERT_EQ(covers.size(), 1u);
                EXPECT_EQ(covers.back(), road.kind);
            }
        }
        if (!struck)
            break;
    }
    EXPECT_GT(runs, 20u);
    EXPECT_LT(runs, allocationsToTry);
}

INSTANTIATE_TEST_SUITE_P(Gate, EveryAllocation,
    ::testing::Values(Road { "PatternShortOfMemory", "CirclePassWordOn", "pattern", 1 },
        Road { "PatternOutOfMemory", "CirclePassWordOn", "pattern", AllocationFault::forGood },
        Road { "BiometricShortOfMemory", "FaceIDOn", "biometric", 1 },
        Road { "BiometricOutOfMemory", "FaceIDOn", "biometric", AllocationFault::forGood },
        Road { "PictureShortOfMemory", "", "picture", 1 },
        Road { "PictureOutOfMemory", "", "picture", AllocationFault::forGood }),
    [](const auto& param) { return std::string(param.param.name); });

// When neither the whole nor the plain lock screen can be built, the white cover stands in and
// says what to do, in the current language; a tap once memory is back brings the lock screen.
TEST_F(GateUnderFailure, TheCoverSaysWhatToDoAndATapTriesAgain)
{
    for (auto [language, hint] : { std::pair { "0", "点击重试" }, std::pair { "1", "Tap to try again" } }) {
        SCOPED_TRACE(language);
        useStyle("CirclePassWordOn", language);
        bool found = false;
        // Failures from the first allocation of the lock screen on, fewer and fewer of them: the
        // first runs leave nothing buildable, the last only the whole lock screen.
        for (std::size_t fail = 400; fail > 0 && !found; --fail) {
            auto scene = newScene();
            std::string identifier = app;
            AllocationFault::arm(sendersCopy, fail);
            msgSend<void(NSString)>(scene.get(), "showCircleLockView:", std::move(identifier));
            AllocationFault::disarm();
            auto covers = lockScreensOver(*scene);
            if (covers != std::vector<std::string> { "cover" })
                continue;
            auto cover = scene->view()->subviews().back();
            if (cover->subviews().empty())
                continue;
            found = true;
            auto* label = dynamic_cast<UILabel*>(cover->subviews().front().get());
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), hint);
            EXPECT_TRUE(window->tap({ 187.5, 100 }));
            EXPECT_EQ(lockScreensOver(*scene), std::vector<std::string> { "pattern" });
        }
        EXPECT_TRUE(found);
    }
}

CGPoint dot(int n) { return { 32 + ((n - 1) % 3) * 121.5 + 34, 120 + ((n - 1) / 3) * 161.5 + 34 }; }

// A drawing handed to the grid as the window hands it over, the touches made beforehand: only
// what the lock screen does with them runs while allocations fail.
class Drawing {
public:
    Drawing(UIView& window, std::vector<int> dots)
    {
        m_grid = window.hitTest(dot(dots.front()), nullptr);
        for (int n : dots)
            m_touches.push_back(UITouch { dot(n), UITouchPhase::Moved, m_grid });
        for (auto& touch : m_touches)
            m_sets.push_back({ &touch });
    }
    // Whether anything unwound out of the lock screen.
    bool draw()
    {
        try {
            m_grid->touchesBegan(m_sets.front(), nullptr);
            for (size_t i = 1; i < m_sets.size(); ++i)
                m_grid->touchesMoved(m_sets[i], nullptr);
            m_grid->touchesEnded(m_sets.back(), nullptr);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    std::shared_ptr<UIView> m_grid;
    std::vector<UITouch> m_touches;
    std::vector<UITouchSet> m_sets;
};

// A drawing on a lock screen that runs out of memory anywhere (reading the store, checking,
// telling "Password error") is caught in the gate: a wrong pattern never opens the app, and the
// right one opens it or leaves it covered to be drawn again.
TEST_F(GateUnderFailure, ADrawingShortOfMemoryNeverOpensForTheWrongPattern)
{
    useStyle("CirclePassWordOn");
    auto scene = newScene();
    auto appear = [&] {
        scene = newScene();
        msgSend<void(bool)>(scene.get(), "viewDidAppear:", true);
        ASSERT_EQ(lockScreensOver(*scene), std::vector<std::string> { "pattern" });
    };
    appear();
    for (auto fail : { std::size_t { 1 }, AllocationFault::forGood }) {
        for (std::size_t n = 0; n < allocationsToTry; ++n) {
            SCOPED_TRACE("wrong pattern, allocation " + std::to_string(n));
            Drawing wrong(*window, { 1, 2, 3 });
            AllocationFault::arm(n, fail);
            EXPECT_TRUE(wrong.draw());
            AllocationFault::disarm();
            EXPECT_EQ(lockScreensOver(*scene), std::vector<std::string> { "pattern" });
            if (!AllocationFault::struck())
                break;
        }
        for (std::size_t n = 0; n < allocationsToTry; ++n) {
            SCOPED_TRACE("right pattern, allocation " + std::to_string(n));
            Drawing right(*window, { 1, 4, 7, 8, 9 });
            AllocationFault::arm(n, fail);
            EXPECT_TRUE(right.draw());
            AllocationFault::disarm();
            bool struck = AllocationFault::struck();
            auto covers = lockScreensOver(*scene);
            EXPECT_TRUE(covers.empty() || covers == std::vector<std::string> { "pattern" });
            if (covers.empty())
                appear();
            if (!struck)
                break;
        }
    }
}

}
