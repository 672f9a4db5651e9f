/*
 * Checks the toast in two ways: ToastView::frameFor as a pure layout table, and a shown toast's
 * lifetime under a virtual clock. ToastLife sets the platform clock to a fixed virtual time. Its
 * advance() moves that clock forward, fires due timers on the main run loop and lets the loop go
 * idle, so a toast expires only when a test advances time.
 */
#include "settings/Toast.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    const char* name;
    CGSize view;
    CGSize text;
    double bottomInset;
    CGRect expected;
};
void PrintTo(const FrameCase& row, std::ostream* out) { *out << row.name; }

class ToastFrame : public ::testing::TestWithParam<FrameCase> { };

TEST_P(ToastFrame, SitsCentredAboveTheBottomWithPadding)
{
    auto& c = GetParam();
    EXPECT_EQ(ToastView::frameFor(c.view, c.text, c.bottomInset), c.expected);
}

// The text size is rounded up, its width is capped at four fifths of the view, and 20 is added
// each way. The toast is then centred and placed 10 above the bottom inset. 100x20 in 375x667
// gives 120x40 at x (375-120)/2 = 127.5 and y 667-10-40 = 617; a 900-wide text is cut to 300,
// making 320.
INSTANTIATE_TEST_SUITE_P(Toast, ToastFrame,
    ::testing::Values(FrameCase { "ShortText", { 375, 667 }, { 100, 20 }, 0, CGRectMake(127.5, 617, 120, 40) },
        FrameCase { "FractionalTextRoundsUp", { 375, 667 }, { 99.2, 19.1 }, 0, CGRectMake(127.5, 617, 120, 40) },
        FrameCase { "WideTextCappedAtFourFifths", { 375, 667 }, { 900, 40 }, 0, CGRectMake(27.5, 597, 320, 60) },
        FrameCase { "BottomInsetLiftsIt", { 375, 812 }, { 100, 20 }, 34, CGRectMake(127.5, 728, 120, 40) }),
    [](const auto& param) { return std::string(param.param.name); });

struct ToastLife : ::testing::Test {
    void SetUp() override
    {
        Clock::setVirtual(1000);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        screen = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
        window->addSubview(screen);
    }
    void advance(double seconds)
    {
        Clock::setVirtual(Clock::now() + seconds);
        RunLoop::main().fireDueTimers();
        RunLoop::main().runUntilIdle();
    }
    bool showing(const std::string& text) { return UIViewQuery::findVisibleViewWithText(*window, text) != nullptr; }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> screen;
};

TEST_F(ToastLife, GoesAwayAfterThreeSecondsOfThePlatformClock)
{
    makeToast(*screen, "设备不支持Face ID及Touch ID");
    EXPECT_TRUE(showing("设备不支持Face ID及Touch ID"));
    advance(2.9);
    EXPECT_TRUE(showing("设备不支持Face ID及Touch ID"));
    // The toast lasts three seconds: it is still shown at 2.9 and gone at exactly 3.0.
    advance(0.1);
    EXPECT_FALSE(showing("设备不支持Face ID及Touch ID"));
}

TEST_F(ToastLife, ATapTakesItAwaySooner)
{
    auto toast = makeToast(*screen, "hello");
    CGPoint centre = UIViewQuery::tapPoint(*toast, *window);
    window->sendTouch(UITouchPhase::Began, centre);
    window->sendTouch(UITouchPhase::Ended, centre);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(showing("hello"));
    // Runs the clock past three seconds after the tap so the expiry timer fires for a toast that
    // is already gone.
    advance(5);
}

TEST_F(ToastLife, ASecondToastShowsAtOnceWithoutWaiting)
{
    makeToast(*screen, "first");
    advance(1);
    // The second toast appears while the first is still up, and each keeps its own three seconds,
    // so the first goes at 3 and the second at 4.
    makeToast(*screen, "second");
    EXPECT_TRUE(showing("second"));
    advance(2);
    EXPECT_FALSE(showing("first"));
    EXPECT_TRUE(showing("second"));
    advance(1);
    EXPECT_FALSE(showing("second"));
}

}
