/*
 * Exercises the controls used by settings screens, all inside the application's shared key window
 * through WindowFixture. Each test adds views with show or sets a root controller, drives them
 * with synthetic taps at points UIViewQuery picks, with typing and with drags, then checks the
 * control events, delegate calls and presentation state that follow. Because the key window is
 * shared by every test, TearDown dismisses any presentation, clears the root controller, removes
 * the added views and clears the responder chain, so that nothing carries over into the next test.
 */
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

struct WindowFixture : ::testing::Test {
    // The key window belongs to the whole process, not to one test; whatever a test puts into it
    // must be undone in TearDown.
    std::shared_ptr<UIWindow> window = UIApplication::sharedApplication().keyWindow();
    std::vector<std::shared_ptr<UIView>> added;

    void TearDown() override
    {
        // Dismissal comes before the root is cleared, while the presenter is still in place.
        if (auto root = window->rootViewController())
            root->dismissViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        for (auto& view : added)
            view->removeFromSuperview();
        // Clears first-responder state so a field focused in one test is not still the responder
        // in the next.
        UIResponderChain::clear();
    }
    void show(const std::shared_ptr<UIView>& view)
    {
        window->addSubview(view);
        added.push_back(view);
    }
    // Taps the point UIViewQuery picks for the view in window coordinates, so tests need no frame
    // arithmetic.
    void tap(const UIView& view) { window->tap(UIViewQuery::tapPoint(view, *window)); }
};

using SwitchEvents = WindowFixture;

TEST_F(SwitchEvents, OnlyAUserFlipSendsValueChanged)
{
    auto control = std::make_shared<UISwitch>(CGRectMake(10, 10, 0, 0));
    show(control);
    std::vector<bool> heard;
    control->addAction([&](UIControl& sender) { heard.push_back(static_cast<UISwitch&>(sender).isOn()); }, UIControlEvents::ValueChanged);

    // Changes made from code, animated or not, send no ValueChanged; only the taps below do.
    control->setOn(true, true);
    control->setOn(false);
    EXPECT_TRUE(heard.empty()) << "setOn from code is silent";
    // The switch was made with zero size, and its frame comes out as UISwitch::size anyway.
    EXPECT_EQ(control->frame().size, UISwitch::size);

    tap(*control);
    tap(*control);
    EXPECT_EQ(heard, (std::vector<bool> { true, false }));

    // After disabling, a tap neither flips the switch nor sends an event, so the log stays at two
    // entries.
    control->setEnabled(false);
    tap(*control);
    EXPECT_EQ(heard.size(), 2u) << "a disabled switch does not flip";
}

using TextEntry = WindowFixture;

TEST_F(TextEntry, TypingReplacesTheTextWithEditingEvents)
{
    auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
    show(field);
    field->setPlaceholder("Seconds");
    field->setText("old");
    std::vector<std::string> events;
    field->addAction([&](UIControl&) { events.push_back("begin"); }, UIControlEvents::EditingDidBegin);
    field->addAction([&](UIControl& sender) { events.push_back("changed " + static_cast<UITextField&>(sender).text()); }, UIControlEvents::EditingChanged);
    field->addAction([&](UIControl&) { events.push_back("end"); }, UIControlEvents::EditingDidEnd);

    // The tap begins editing, typing replaces the old text and sends one changed event carrying
    // 30, and resigning ends editing.
    tap(*field);
    field->typeText("30");
    field->resignFirstResponder();
    EXPECT_EQ(events, (std::vector<std::string> { "begin", "changed 30", "end" }));
    EXPECT_EQ(field->text(), "30");

    field->setText("");
    EXPECT_EQ(field->displayedText(), "Seconds") << "an empty field shows its placeholder";
    field->setSecureTextEntry(true);
    // Secure entry shows one bullet per character, so ab displays as two bullets.
    field->setText("ab");
    EXPECT_EQ(field->displayedText(), "\u2022\u2022") << "secure entry hides each character";
}

// A search bar owner that logs the delegate calls and does what the app picker does.
class SearchOwner : public NSObject, public UISearchBarDelegate {
public:
    std::vector<std::string> calls;
    bool allowBegin { true };
    // Returning false refuses editing; the cancel button is shown only when editing is allowed.
    bool searchBarShouldBeginEditing(UISearchBar* bar) override
    {
        calls.push_back("shouldBegin");
        if (allowBegin)
            bar->setShowsCancelButton(true);
        return allowBegin;
    }
    // Hides the cancel button on every end of editing, which is why cancelButton() is null after
    // cancel.
    bool searchBarShouldEndEditing(UISearchBar* bar) override
    {
        calls.push_back("shouldEnd");
        bar->setShowsCancelButton(false);
        return true;
    }
    void textDidChange(UISearchBar*, const std::string& text) override { calls.push_back("text " + text); }
    void searchBarSearchButtonClicked(UISearchBar*) override { calls.push_back("search"); }
    // Resigning here ends editing, so shouldEnd is logged right after cancel.
    void searchBarCancelButtonClicked(UISearchBar* bar) override
    {
        calls.push_back("cancel");
        bar->resignFirstResponder();
    }
};

TEST_F(TextEntry, SearchBarTalksToItsDelegateAsTheUserActs)
{
    auto owner = std::make_shared<SearchOwner>();
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 64, 375, 40));
    bar->setDelegate(owner.get());
    show(bar);
    // Lays out the window so the bar and the subviews it shows have frames the taps can hit.
    UILayout::layoutTree(*window);

    // Text set from code calls no delegate method.
    bar->setText("set from code");
    EXPECT_TRUE(owner->calls.empty());
    tap(*bar);
    ASSERT_TRUE(bar->isFirstResponder());
    bar->typeText("no");
    bar->pressSearchButton();
    auto cancel = bar->cancelButton();
    ASSERT_NE(cancel, nullptr);
    tap(*cancel);
    // The tap asks shouldBegin, typing reports the new text, the search button reports search, and
    // tapping cancel logs cancel and then shouldEnd through resignFirstResponder.
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "shouldBegin", "text no", "search", "cancel", "shouldEnd" }));
    EXPECT_EQ(bar->text(), "no") << "cancel keeps the text";
    EXPECT_EQ(bar->cancelButton(), nullptr);

    owner->calls.clear();
    owner->allowBegin = false;
    // After cancel the bar is no longer first responder, so typing first asks shouldBegin;
    // refused, the keystroke is dropped and the text stays no.
    bar->typeText("x");
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "shouldBegin" })) << "a refused begin takes no typing";
    EXPECT_EQ(bar->text(), "no");
}

using Alerts = WindowFixture;

TEST_F(Alerts, ButtonsShowInUIKitOrder)
{
    struct Case {
        const char* name;
        UIAlertControllerStyle style;
        std::vector<std::pair<std::string, UIAlertActionStyle>> added;
        std::vector<std::string> shown;
    };
    const auto cancel = UIAlertActionStyle::Cancel;
    const auto plain = UIAlertActionStyle::Default;
    // With two alert buttons cancel moves to the front; with three, or in a sheet, it moves to the
    // end; without cancel the added order stands; an alert keeps only the first cancel action,
    // dropping Y.
    const Case cases[] = {
        { "two alert buttons: cancel on the left", UIAlertControllerStyle::Alert, { { "Sure", plain }, { "Cancel", cancel } }, { "Cancel", "Sure" } },
        { "three alert buttons stack, cancel last", UIAlertControllerStyle::Alert, { { "Cancel", cancel }, { "A", plain }, { "B", plain } }, { "A", "B", "Cancel" } },
        { "a sheet puts cancel apart at the bottom", UIAlertControllerStyle::ActionSheet, { { "Cancel", cancel }, { "English", plain }, { "Chinese", plain } }, { "English", "Chinese", "Cancel" } },
        { "without cancel the order is kept", UIAlertControllerStyle::ActionSheet, { { "B", plain }, { "A", UIAlertActionStyle::Destructive } }, { "B", "A" } },
        { "a second cancel action is refused", UIAlertControllerStyle::Alert, { { "X", cancel }, { "Y", cancel }, { "OK", plain } }, { "X", "OK" } },
    };
    for (auto& c : cases) {
        // Each case builds a fresh controller that is never presented, so the display order is
        // read without any window.
        auto alert = UIAlertController::alertControllerWithTitle("T", std::nullopt, c.style);
        for (auto& [title, style] : c.added)
            alert->addAction(UIAlertAction::actionWithTitle(title, style));
        std::vector<std::string> shown;
        for (auto& action : alert->actionsInDisplayOrder())
            shown.push_back(action->title());
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(Alerts, APressClosesTheAlertThenRunsItsHandler)
{
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(screen);
    auto alert = UIAlertController::alertControllerWithTitle("Password", std::nullopt, UIAlertControllerStyle::Alert);
    // The handler runs on the new field, so its keyboard type is already PhonePad when checked
    // after presenting.
    alert->addTextFieldWithConfigurationHandler([](UITextField* field) {
        field->setSecureTextEntry(true);
        field->setKeyboardType(UIKeyboardType::PhonePad);
    });
    std::vector<std::string> log;
    // The handler holds the alert weakly; a strong capture would make the alert own a handler that
    // owns the alert.
    std::weak_ptr<UIAlertController> weak = alert;
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel, [&](UIAlertAction*) { log.push_back("cancel"); }));
    alert->addAction(UIAlertAction::actionWithTitle("Sure", UIAlertActionStyle::Default, [&, weak](UIAlertAction*) {
        auto shown = weak.lock();
        // Records whether the presenter still has something up when the handler runs; the expected
        // after closing shows the alert is dismissed before its handler runs.
        log.push_back("sure " + shown->textFields().front()->text() + (screen->presentedViewController() ? " while up" : " after closing"));
    }));
    screen->presentViewController(alert, true);
    EXPECT_EQ(screen->presentedViewController(), alert);
    EXPECT_EQ(alert->textFields().front()->keyboardType(), UIKeyboardType::PhonePad);

    alert->textFields().front()->typeText("1234");
    // actions() keeps the order the actions were added in, so index 1 is Sure whatever the display
    // order.
    tap(*alert->buttonForAction(alert->actions()[1].get()));
    EXPECT_EQ(log, (std::vector<std::string> { "sure 1234 after closing" }));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(alert->view()->superview());
}

TEST_F(Alerts, AControllerPresentsOneThingAtATime)
{
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(screen);
    auto first = UIAlertController::alertControllerWithTitle("First", std::nullopt, UIAlertControllerStyle::Alert);
    auto second = UIAlertController::alertControllerWithTitle("Second", std::nullopt, UIAlertControllerStyle::Alert);
    screen->presentViewController(first, true);
    // The second presentation is ignored while the first alert is still up.
    screen->presentViewController(second, true);
    EXPECT_EQ(screen->presentedViewController(), first) << "UIKit refuses a second presentation";
    first->dismissViewControllerAnimated(true);
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "a presented controller dismisses itself through its presenter";
    EXPECT_EQ(first->popoverPresentationController(), nullptr) << "alerts have no popover anchor";
}

// A screen that logs its appearances.
class Screen : public UIViewController {
public:
    // Holds the log by reference, so the log must outlive the screen; each test declares it before
    // its screens.
    explicit Screen(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
        setTitle(m_name);
    }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " will appear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " did disappear"); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Navigation = WindowFixture;

TEST_F(Navigation, PushShowsTheNewScreenAndBackReturns)
{
    std::vector<std::string> log;
    auto root = std::make_shared<Screen>("Root", log);
    auto navigation = std::make_shared<UINavigationController>(root);
    window->setRootViewController(navigation);
    auto next = std::make_shared<Screen>("Next", log);
    auto save = UIButton::buttonWithType(UIButtonType::System);
    save->setTitle("Save");
    int saves = 0;
    save->addAction([&](UIControl&) { ++saves; }, UIControlEvents::TouchUpInside);
    // The Save button reaches the window only through the bar once next is pushed, so the tap also
    // shows the bar item's control is live.
    next->navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(save));

    navigation->pushViewController(next, true);
    UILayout::layoutTree(*window);
    EXPECT_EQ(navigation->topViewController(), next);
    EXPECT_EQ(next->navigationController(), navigation);
    EXPECT_EQ(navigation->navigationBar()->topTitle(), "Next");
    EXPECT_TRUE(next->view()->isDescendantOfView(window.get()));
    EXPECT_FALSE(root->view()->superview()) << "only the top screen is in the window";
    tap(*save);
    EXPECT_EQ(saves, 1);

    auto back = navigation->navigationBar()->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), "Root") << "the back button names the screen it returns to";
    tap(*back);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr);
    // A push sends Next will appear before Root did disappear, and a pop sends Root will appear
    // before Next did disappear.
    EXPECT_EQ(log, (std::vector<std::string> { "Next will appear", "Root did disappear", "Root will appear", "Next did disappear" }));

    root->setTitle("Renamed");
    EXPECT_EQ(navigation->navigationBar()->topTitle(), "Renamed") << "a title change reaches the bar";
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST_F(Navigation, TablesUnderTheBarStartBelowIt)
{
    auto root = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(root);
    window->setRootViewController(navigation);
    auto table = std::make_shared<UITableView>(root->view()->bounds(), UITableViewStyle::Grouped);
    root->view()->addSubview(table);
    UILayout::layoutTree(*window);
    // Under a visible bar the grouped table's top inset is the safe top plus the bar height, and
    // it starts scrolled up by that amount so its content begins just below the bar.
    double bars = UILayout::safeTopInWindow() + UINavigationBar::height;
    EXPECT_EQ(table->adjustedContentInset().top, bars);
    EXPECT_EQ(table->contentOffset().y, -bars);

    navigation->setNavigationBarHidden(true);
    UILayout::layoutTree(*window);
    // With the bar hidden only the safe top is left as inset.
    EXPECT_EQ(table->adjustedContentInset().top, UILayout::safeTopInWindow());
}

TEST_F(Navigation, ANarrowBarShortensTheBackButtonBeforeItCutsTheTitle)
{
    // At 375 points the back button shows the previous screen's title; at 320 it falls back to
    // Back; with a long title it shows the chevron alone, an empty title.
    const struct {
        const char* name;
        double width;
        std::string title;
        std::string backShows;
    } cases[] = {
        { "room for the screen below's title", 375, "Chose Lock Style", "Quillmoor" },
        { "a 320-point screen says Back instead", 320, "Chose Lock Style", "Back" },
        { "a long title leaves the chevron alone", 320, "Memory unlock time, seconds", "" },
    };
    // The shared window's frame is saved here and restored after the loop.
    CGRect screen = window->frame();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setFrame(CGRectMake(0, 0, c.width, 568));
        auto root = std::make_shared<UIViewController>();
        root->setTitle("Quillmoor");
        auto navigation = std::make_shared<UINavigationController>(root);
        window->setRootViewController(navigation);
        auto next = std::make_shared<UIViewController>();
        next->setTitle(c.title);
        // A Save item on the right takes room from the bar, so the back button and the title
        // compete for what is left.
        next->navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Save, [] {}));
        navigation->pushViewController(next, false);
        UILayout::layoutTree(*window);

        auto bar = navigation->navigationBar();
        auto back = bar->backButton();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->currentTitle().value_or(""), c.backShows);
        auto label = bar->titleLabel();
        // In every case the back button ends before the title label begins.
        EXPECT_LE(back->frame().maxX(), label->frame().minX());
        // With the chevron alone the title may be cut, so width and centring are checked only for
        // the other cases.
        if (c.backShows.empty())
            continue;
        // Measures the title unwrapped in a 1000-point wide box; the label must be at least that
        // wide to show it whole.
        double titleWidth = NSStringBoundingSize(c.title, { 1000, 0 }, label->textAttributes()).width;
        EXPECT_GE(label->frame().size.width, titleWidth) << "the title is not cut";
        EXPECT_DOUBLE_EQ(label->frame().midX(), c.width / 2) << "and stays centred";
    }
    window->setFrame(screen);
}

using Caret = WindowFixture;

TEST_F(Caret, ShowsOnlyInTheFirstResponderAndNotUnderAnAlert)
{
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(screen);
    auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
    auto other = std::make_shared<UITextField>(CGRectMake(10, 140, 200, 30));
    screen->view()->addSubview(field);
    screen->view()->addSubview(other);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(UIResponderChain::showsCaret(*field));
    EXPECT_FALSE(UIResponderChain::showsCaret(*other));

    // Marks the field as drawn, so the needsDisplay check after presenting reflects only what the
    // alert changed.
    field->didDisplay();
    auto alert = UIAlertController::alertControllerWithTitle("Saved", std::nullopt, UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default));
    screen->presentViewController(alert, false);
    // The field stays first responder under the alert; only its caret is hidden.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(UIResponderChain::showsCaret(*field)) << "the alert covers it";
    EXPECT_TRUE(field->needsDisplay()) << "the next frame takes the caret away";

    field->didDisplay();
    // Dismissing the alert brings the caret back and asks for a redraw again.
    alert->dismissViewControllerAnimated(false);
    EXPECT_TRUE(UIResponderChain::showsCaret(*field));
    EXPECT_TRUE(field->needsDisplay());
}

}
