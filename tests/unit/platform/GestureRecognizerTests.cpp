/*
 * Drives gesture recognizers and timers on a window that holds one 100-point TouchLog square, all
 * under a virtual clock. Touches enter through the window's tap, drag and sendTouch. Recognizers
 * attached to the square report their states into `seen`, and the square's `calls` string shows
 * which touch callbacks the view itself received. Time moves only through advance(), which sets
 * the clock and then fires due timers on the main run loop, so long presses and NSTimers fire at
 * exact virtual instants.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NSTimer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// A view that records the touch calls it gets.
struct TouchLog : UIView {
    using UIView::UIView;
    // One letter per callback in arrival order: b began, m moved, e ended, c cancelled.
    std::string calls;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { calls += "b"; }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { calls += "m"; }
    void touchesEnded(const UITouchSet&, const UIEvent*) override { calls += "e"; }
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { calls += "c"; }
};

// A window with a 100-point square at (50, 50) under a virtual clock.
class Gestures : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock is made virtual before any view or recognizer exists.
        Clock::setVirtual(now);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        square = std::make_shared<TouchLog>(CGRectMake(50, 50, 100, 100));
        window->addSubview(square);
    }

    void advance(double seconds)
    {
        now += seconds;
        Clock::setVirtual(now);
        // Timers are fired only after the clock has moved, so a timer due exactly at the new time
        // fires in this call.
        RunLoop::main().fireDueTimers();
    }

    double now { Clock::startOfVirtualTime };
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TouchLog> square;
    // Each action callback appends the recognizer's state at the moment of the call.
    std::vector<UIGestureRecognizerState> seen;
};

TEST_F(Gestures, TapRecognisedOnLiftNearTheStart)
{
    square->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); }));
    window->tap({ 100, 100 });
    window->drag({ { 100, 100 }, { 105, 105 } });
    // The 5-point drag stays near enough to its start to give a second tap.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], UIGestureRecognizerState::Recognized);
    // The view is told its touch was taken.
    EXPECT_EQ(square->calls, "bcbmc");
}

TEST_F(Gestures, TapFailsWhenTheFingerWanders)
{
    square->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); }));
    // A 20-point wander fails the tap even though the finger returns to its start, and the view
    // then gets the whole touch, ending in e rather than c.
    window->drag({ { 60, 60 }, { 80, 60 }, { 60, 60 } });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(square->calls, "bmme");
}

TEST_F(Gestures, TapOnSubviewReachesTheSuperviewsRecogniser)
{
    auto inner = std::make_shared<UIView>(CGRectMake(10, 10, 20, 20));
    square->addSubview(inner);
    UIView* recognizedOn = nullptr;
    square->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer& r) { recognizedOn = r.view(); }));
    // (70, 70) in the window is (20, 20) in the square, inside the inner view's frame, yet the
    // recognizer reports the square as its view.
    window->tap({ 70, 70 });
    EXPECT_EQ(recognizedOn, square.get());
}

TEST_F(Gestures, AButtonKeepsItsTapFromTheSuperviewsRecogniser)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(0, 0, 50, 50));
    int clicks = 0;
    button->addAction([&](UIControl&) { ++clicks; }, UIControlEvents::TouchUpInside);
    square->addSubview(button);
    square->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); }));
    // (60, 60) in the window is (10, 10) in the square, inside the button's 50-point frame.
    window->tap({ 60, 60 });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(seen.empty());
}

struct Handler : NSObject {
    int taps { 0 };
    void tapped(UITapGestureRecognizer*) { ++taps; }
};

TEST_F(Gestures, TargetActionRecogniser)
{
    Handler handler;
    square->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(&handler, &Handler::tapped));
    window->tap({ 100, 100 });
    EXPECT_EQ(handler.taps, 1);
}

TEST_F(Gestures, LongPressBeginsAfterTheMinimumDurationOnTheClock)
{
    auto press = std::make_shared<UILongPressGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); });
    press->setMinimumPressDuration(0.5);
    square->addGestureRecognizer(press);
    window->sendTouch(UITouchPhase::Began, { 100, 100 });
    // At 0.4 s the press is still short of its 0.5 s minimum; the next 0.1 s reaches it exactly.
    advance(0.4);
    EXPECT_TRUE(seen.empty());
    advance(0.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], UIGestureRecognizerState::Began);
    window->sendTouch(UITouchPhase::Moved, { 120, 100 });
    window->sendTouch(UITouchPhase::Ended, { 120, 100 });
    // Once begun, a 20-point move gives Changed rather than failure, and the lift gives Ended.
    EXPECT_EQ(seen, (std::vector { UIGestureRecognizerState::Began, UIGestureRecognizerState::Changed, UIGestureRecognizerState::Ended }));
    // The view saw only the touch begin, then its cancellation when the press began.
    EXPECT_EQ(square->calls, "bc");
}

TEST_F(Gestures, LongPressFailsOnAnEarlyLiftOrAWander)
{
    auto press = std::make_shared<UILongPressGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); });
    square->addGestureRecognizer(press);
    window->tap({ 100, 100 });
    advance(1);
    // Both the tap and the 30-point drag end before any time passes, so neither reaches the
    // minimum duration.
    window->drag({ { 100, 100 }, { 130, 100 } });
    advance(1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Gestures, LongPressCanBeSimulatedWhole)
{
    auto press = std::make_shared<UILongPressGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); });
    // No view or touches are needed: the whole press yields Began then Ended.
    press->simulatePress();
    EXPECT_EQ(seen, (std::vector { UIGestureRecognizerState::Began, UIGestureRecognizerState::Ended }));
}

TEST_F(Gestures, DelegateCanForbidTheGesture)
{
    auto tap = std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer& r) { seen.push_back(r.state()); });
    tap->shouldBegin = [](UIGestureRecognizer&) { return false; };
    square->addGestureRecognizer(tap);
    window->tap({ 100, 100 });
    EXPECT_TRUE(seen.empty());
    // A refused begin leaves the recognizer Failed and its action uncalled.
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::Failed);
}

TEST_F(Gestures, OneShotTimerFiresOnceWhenItsTimeComes)
{
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer&) { ++fired; });
    advance(0.99);
    EXPECT_EQ(fired, 0);
    advance(0.01);
    // The timer fired at exactly 1.0 s and, being one-shot, not again over the following 5 s.
    advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(Gestures, InvalidatedTimerNeverFires)
{
    int fired = 0;
    NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& t) {
        // The repeating timer invalidates itself from inside its own callback on the third fire.
        if (++fired == 3)
            t.invalidate();
    });
    // Invalidated before it is due, so its 100 never reaches the count.
    auto cancelled = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer&) { fired += 100; });
    cancelled->invalidate();
    for (int i = 0; i < 5; ++i)
        advance(1);
    EXPECT_EQ(fired, 3);
}

struct Ticker : NSObject {
    int ticks { 0 };
    void tick() { ++ticks; }
};

TEST_F(Gestures, TimerHoldsItsTargetWeakly)
{
    auto ticker = std::make_shared<Ticker>();
    NSTimer::scheduledTimerWithTimeInterval(1.0, ticker.get(), &Ticker::tick, false);
    // The timers are given a raw pointer, so the weak pointer expiring after reset shows they took
    // no shared ownership.
    std::weak_ptr<Ticker> weak = ticker;
    auto second = NSTimer::scheduledTimerWithTimeInterval(1.0, ticker.get(), &Ticker::tick, false);
    advance(1);
    // Both timers due at the same instant fire in one advance.
    EXPECT_EQ(ticker->ticks, 2);
    NSTimer::scheduledTimerWithTimeInterval(1.0, ticker.get(), &Ticker::tick, false);
    ticker.reset();
    EXPECT_TRUE(weak.expired());
    // This timer comes due after its target is gone.
    advance(1);
}

}
