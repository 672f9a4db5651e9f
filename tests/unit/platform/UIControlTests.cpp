/*
 * Drives a UIButton inside a UIWindow through touches, taps and drags, and checks which control
 * events fire, how hit testing treats hidden, disabled or covering views, and how target-actions
 * and actions that remove the button behave. The ButtonInWindow fixture builds the window and
 * counts TouchUpInside and TouchUpOutside; parameterized suites run touch paths and per-state
 * titles from tables. The file also checks state-dependent images, and label text and wrapping.
 */
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// A window with one button at (100, 100, 80, 40) that counts its events.
class ButtonInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(100, 100, 80, 40));
        // The closures capture the fixture, so the counters they bump live as long as each test.
        button->addAction([this](UIControl&) { ++upInside; }, UIControlEvents::TouchUpInside);
        button->addAction([this](UIControl&) { ++upOutside; }, UIControlEvents::TouchUpOutside);
        window->addSubview(button);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIButton> button;
    int upInside { 0 };
    int upOutside { 0 };
};

// One drag: the first point is where the finger goes down and the last is where it lifts.
struct TouchCase {
    const char* name;
    std::vector<CGPoint> path;
    int upInside;
    int upOutside;
};
// Lets gtest show the row's name instead of its bytes when a case fails.
void PrintTo(const TouchCase& row, std::ostream* out) { *out << row.name; }

class ButtonTouches : public ButtonInWindow, public testing::WithParamInterface<TouchCase> { };

TEST_P(ButtonTouches, FireForWhereTheFingerLifts)
{
    window->drag(GetParam().path);
    EXPECT_EQ(upInside, GetParam().upInside);
    EXPECT_EQ(upOutside, GetParam().upOutside);
    // Whatever the path, the highlight is gone once the finger has lifted.
    EXPECT_FALSE(button->isHighlighted());
}

// The empty prefix and the name generator make each case run as ButtonTouches/<name>. The button
// spans x 100 to 180, so (100, 100) is inside but x 180 is already past the right edge. A drag
// that leaves and comes back still counts as up inside. A touch that begins outside fires neither
// event, even if it ends on the button.
INSTANTIATE_TEST_SUITE_P(, ButtonTouches,
    testing::Values(TouchCase { "TapInside", { { 140, 120 } }, 1, 0 },
        TouchCase { "TopLeftCornerIsInside", { { 100, 100 } }, 1, 0 },
        TouchCase { "RightEdgeIsOutside", { { 180, 120 } }, 0, 0 },
        TouchCase { "DragOutThenLift", { { 140, 120 }, { 200, 120 }, { 300, 300 } }, 0, 1 },
        TouchCase { "DragOutAndBackThenLift", { { 140, 120 }, { 300, 300 }, { 150, 110 } }, 1, 0 },
        TouchCase { "DownOutsideLiftInside", { { 20, 20 }, { 140, 120 } }, 0, 0 }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ButtonInWindow, HighlightFollowsTheFinger)
{
    // Touching down on the button highlights it, and the highlight shows in state() as well.
    window->sendTouch(UITouchPhase::Began, { 140, 120 });
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->state() & UIControlState::Highlighted);
    window->sendTouch(UITouchPhase::Moved, { 300, 300 });
    EXPECT_FALSE(button->isHighlighted());
    // A cancelled touch ends with neither up event.
    window->sendTouch(UITouchPhase::Cancelled, { 300, 300 });
    EXPECT_EQ(upInside + upOutside, 0);
}

TEST_F(ButtonInWindow, HiddenDisabledOrInertButtonsTakeNoTaps)
{
    // Each change makes the button untappable, taps once, then undoes itself, so each kind of
    // change gets its own tap. An alpha of 0 counts as untappable just like hidden.
    for (auto change : std::vector<std::function<void(bool)>> { [this](bool on) { button->setHidden(on); },
             [this](bool on) { button->setEnabled(!on); }, [this](bool on) { button->setUserInteractionEnabled(!on); },
             [this](bool on) { button->setAlpha(on ? 0 : 1); } }) {
        change(true);
        window->tap({ 140, 120 });
        change(false);
    }
    EXPECT_EQ(upInside, 0);
    window->tap({ 140, 120 });
    // This tap only lands if all four changes were undone by change(false).
    EXPECT_EQ(upInside, 1);
}

TEST_F(ButtonInWindow, ALabelOverTheButtonLetsTheTapThrough)
{
    // The label covers the whole button (x 90 to 190, y 90 to 150), but labels do not take touches
    // (see LabelText), so the tap reaches the button below.
    auto label = std::make_shared<UILabel>(CGRectMake(90, 90, 100, 60));
    label->setText("over");
    window->addSubview(label);
    window->tap({ 140, 120 });
    EXPECT_EQ(upInside, 1);
}

TEST_F(ButtonInWindow, AViewOverTheButtonTakesTheTap)
{
    // A plain view in the same place does take the tap, so the button gets nothing.
    window->addSubview(std::make_shared<UIView>(CGRectMake(90, 90, 100, 60)));
    window->tap({ 140, 120 });
    EXPECT_EQ(upInside, 0);
}

TEST_F(ButtonInWindow, SubviewOutsideItsSuperviewIsNotHit)
{
    // UIKit tests the superview's bounds first, so a part sticking out cannot be touched.
    auto child = UIButton::buttonWithType(UIButtonType::Custom);
    // In the button's coordinates: x 60 to 100, while the button is only 80 wide. On screen the
    // child spans x 160 to 200, so (170, 110) is inside both views and (190, 110) lies outside the
    // button.
    child->setFrame(CGRectMake(60, 0, 40, 40));
    int childTaps = 0;
    child->addAction([&](UIControl&) { ++childTaps; }, UIControlEvents::TouchUpInside);
    button->addSubview(child);
    window->tap({ 170, 110 });
    window->tap({ 190, 110 });
    EXPECT_EQ(childTaps, 1);
    // The tap at 170 went to the child, not to the button, and the tap at 190 reached neither
    // view.
    EXPECT_EQ(upInside, 0);
}

// Receiver for addTarget: click counts calls, and clickFrom records the button that sent the
// event.
struct Target : NSObject {
    int clicks { 0 };
    UIButton* sender { nullptr };
    void click() { ++clicks; }
    void clickFrom(UIButton* from) { sender = from; }
};

TEST_F(ButtonInWindow, TargetActionsCallTheMethodAndCanBeRemoved)
{
    Target target;
    button->addTarget(&target, &Target::click, UIControlEvents::TouchUpInside);
    // The method that takes a sender is handed the button itself.
    button->addTarget(&target, &Target::clickFrom, UIControlEvents::TouchUpInside);
    window->tap({ 140, 120 });
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(target.sender, button.get());
    // One call drops both of this target's methods for the event.
    button->removeTarget(&target, UIControlEvents::TouchUpInside);
    window->tap({ 140, 120 });
    EXPECT_EQ(target.clicks, 1);
    // The closures added in SetUp are not targets, so they still counted both taps.
    EXPECT_EQ(upInside, 2);
}

TEST_F(ButtonInWindow, AnActionMayRemoveTheButton)
{
    // This action takes the button out of the window while its own event is being sent.
    button->addAction([](UIControl& sender) { sender.removeFromSuperview(); }, UIControlEvents::TouchUpInside);
    std::weak_ptr<UIButton> weak = button;
    // Drops the fixture's reference so that the window holds the last one. After the tap the
    // button must be freed, yet the counting action must still have run.
    button.reset();
    window->tap({ 140, 120 });
    EXPECT_EQ(upInside, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->subviews().empty());
}

// shown is what the button should display, or nullopt when it should display nothing.
struct TitleCase {
    const char* name;
    bool selected;
    bool withSelectedTitle;
    std::optional<std::string> shown;
};
void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class ButtonTitles : public testing::TestWithParam<TitleCase> { };

TEST_P(ButtonTitles, ShowTheTitleOfTheCurrentState)
{
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("Normal");
    if (GetParam().withSelectedTitle)
        button->setTitle("Chosen", UIControlState::Selected);
    button->setSelected(GetParam().selected);
    // With no Selected title, a selected button shows the Normal title (third row).
    EXPECT_EQ(button->displayedText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(, ButtonTitles,
    testing::Values(TitleCase { "NormalState", false, true, "Normal" }, TitleCase { "SelectedStateHasItsOwn", true, true, "Chosen" },
        TitleCase { "SelectedFallsBackToNormal", true, false, "Normal" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ButtonImages, SelectedFlagChoosesTheSelectedImages)
{
    auto normal = UIImage::imageWithColor(UIColor::whiteColor(), { 4, 4 });
    auto selected = UIImage::imageWithColor(UIColor::redColor(), { 4, 4 });
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setBackgroundImage(normal, UIControlState::Normal);
    button->setBackgroundImage(selected, UIControlState::Selected);
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    button->setSelected(true);
    EXPECT_EQ(button->currentBackgroundImage(), selected);
    // Taking a state's image away shows the normal one there.
    button->setBackgroundImage(nullptr, UIControlState::Selected);
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    // A custom button with no title displays no text.
    EXPECT_FALSE(button->displayedText());
}

TEST(LabelText, ShowsItsTextAndNothingWhenEmpty)
{
    UILabel label;
    EXPECT_FALSE(label.displayedText());
    label.setText("密码错误");
    EXPECT_EQ(label.displayedText(), "密码错误");
    // Labels do not take touches, which is why a label over a button lets taps through.
    EXPECT_FALSE(label.isUserInteractionEnabled());
}

TEST(LabelText, WrapsWordsWithinTheWidth)
{
    UILabel label;
    label.setFont(UIFont::systemFontOfSize(14));
    label.setText("one two three four five six seven eight nine ten");
    // At width 1000 the text fits on one line, which gives the height of one line.
    CGSize oneLine = label.sizeThatFits({ 1000, 0 });
    // 0 means no limit on the number of lines.
    label.setNumberOfLines(0);
    label.setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    CGSize wrapped = label.sizeThatFits({ 100, 0 });
    EXPECT_LE(wrapped.width, 100);
    // At 100 points wide the ten words take at least three lines.
    EXPECT_GE(wrapped.height, 3 * oneLine.height);
    label.setNumberOfLines(2);
    CGSize twoLines = label.sizeThatFits({ 100, 0 });
    EXPECT_GT(twoLines.height, oneLine.height);
    // A limit of two lines lands between one line and the unlimited wrap.
    EXPECT_LT(twoLines.height, wrapped.height);
}

}
