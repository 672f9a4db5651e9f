#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class UIBarButtonItemStyle {
    Plain,
    Done
};
enum class UIBarButtonSystemItem {
    Done,
    Cancel,
    Save,
    Edit,
    Add
};

// A button of a navigation bar: a custom view, or a title with an action.
class UIBarButtonItem : public NSObject {
public:
    // initWithCustomView:
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);
    // initWithTitle:style:target:action: (the target is captured by the action).
    UIBarButtonItem(std::string title, UIBarButtonItemStyle, std::function<void()> action);
    // initWithBarButtonSystemItem:target:action:, titled as the system titles it ("Cancel").
    UIBarButtonItem(UIBarButtonSystemItem, std::function<void()> action);

    std::shared_ptr<UIView> customView() const { return m_customView; }
    const std::string& title() const { return m_title; }
    UIBarButtonItemStyle style() const { return m_style; }
    const std::function<void()>& action() const { return m_action; }

    // The view the bar shows: the custom view, or a system button made once for the title.
    std::shared_ptr<UIView> barView();

private:
    std::shared_ptr<UIView> m_customView;
    std::shared_ptr<UIButton> m_button;
    std::string m_title;
    std::function<void()> m_action;
    UIBarButtonItemStyle m_style { UIBarButtonItemStyle::Plain };
};

// The bar at the top of a navigation controller: the top item's title in the middle, a back
// button naming the item below (or the left item) on the left, the right item on the right.
// It is 44 points high; its background reaches up behind the status bar.
class UINavigationBar : public UIView {
public:
    static constexpr double height = 44;

    explicit UINavigationBar(CGRect frame);

    // The items from the bottom of the stack to the top; the bar shows the last one.
    void setItems(std::vector<UINavigationItem*> items, std::vector<std::string> fallbackTitles);
    std::string topTitle() const;
    // The views of the top item's buttons and of the back button (nullptr when not shown).
    std::shared_ptr<UIButton> backButton() const { return m_backButton->isHidden() ? nullptr : m_backButton; }
    std::shared_ptr<UIView> rightView() const { return m_rightView; }
    std::shared_ptr<UIView> leftView() const { return m_leftView; }
    std::shared_ptr<UILabel> titleLabel() const { return m_titleLabel; }

    // What the back button does: the navigation controller pops.
    std::function<void()> onBack;

    void drawRect(CGContextRef, CGRect) override;

protected:
    void layoutSubviews() override;

private:
    void addSubviewsOnce();

    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIButton> m_backButton;
    // The title of the screen below, which the back button shows when it fits.
    std::string m_backTitle;
    std::shared_ptr<UIView> m_rightView;
    std::shared_ptr<UIView> m_leftView;
    std::shared_ptr<UIView> m_background;
};

// A stack of controllers with a bar: push shows a controller over the one before it (the
// pushed one is a child controller), back pops it. Each controller's view fills the
// navigation controller's view, under a translucent bar (tables inset their content below it).
class UINavigationController : public UIViewController {
public:
    UINavigationController() = default;
    // initWithRootViewController:
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);

    void pushViewController(std::shared_ptr<UIViewController>, bool animated);
    // The controller taken off, or nullptr when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const;
    std::shared_ptr<UIViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    std::shared_ptr<UINavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The screen's title as the bar shows it: the top item's title, else the top controller's.
    std::string topTitle();
    // Where the bar ends, in the navigation controller's view (its top when the bar is hidden).
    double barBottom();

    void loadView() override;
    void viewWillAppear(bool) override;
    void viewDidAppear(bool) override;
    void viewWillDisappear(bool) override;
    void viewDidDisappear(bool) override;

    // Shows the top item's title and buttons again (items call it when they change).
    void updateNavigationBar();

private:
    // The root given to the constructor joins the stack on first use (a constructor cannot
    // hand out a reference to the object it makes).
    void adoptPendingRoot() const;
    void adopt(const std::shared_ptr<UIViewController>&);
    void layoutContent();
    bool isOnScreen();

    std::shared_ptr<UINavigationBar> m_bar;
    mutable std::shared_ptr<UIViewController> m_pendingRoot;
    bool m_navigationBarHidden { false };
};
