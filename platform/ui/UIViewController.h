#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIBarButtonItem;
class UINavigationController;

// How a presented controller covers its presenter. Over-full-screen keeps the presenter's views
// on screen beneath; the others cover them (a sheet style behaves as full screen here).
enum class UIModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
    Popover,
    Automatic
};

// What the navigation bar shows while the controller is on top of a navigation stack.
class UINavigationItem {
public:
    // The bar's title; the controller's title when none was set.
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return m_rightBarButtonItem; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem>);
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return m_leftBarButtonItem; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem>);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool);

    // Set by the navigation bar that shows the item, so that changes reach the screen.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    void changed()
    {
        if (m_changed)
            m_changed();
    }

private:
    std::optional<std::string> m_title;
    std::shared_ptr<UIBarButtonItem> m_rightBarButtonItem;
    std::shared_ptr<UIBarButtonItem> m_leftBarButtonItem;
    std::function<void()> m_changed;
    bool m_hidesBackButton { false };
};

class UIViewController : public NSObject {
public:
    UIViewController() = default;
    ~UIViewController() override;

    // The view, loaded on first use: loadView, then viewDidLoad.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return m_view != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<UIViewController>);
    void removeFromParentViewController();

    // Navigation: the item the bar shows for this controller, and the navigation controller
    // whose stack holds it (or that it is itself part of), if any.
    UINavigationItem& navigationItem() { return m_navigationItem; }
    std::shared_ptr<UINavigationController> navigationController() const;

    // Modal presentation. A controller inside a container presents from the container, and a
    // controller that already presents one refuses a second (as UIKit does, with a warning).
    // The presented controller's view covers the key window; the completion runs once it is up.
    void presentViewController(std::shared_ptr<UIViewController>, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its container) presents, or, when it presents nothing,
    // this controller itself from its presenter. Controllers presented above go too.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;
    UIModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { m_modalPresentationStyle = style; }

    std::shared_ptr<UIViewController> sharedFromThis() { return std::static_pointer_cast<UIViewController>(shared_from_this()); }

protected:
    void setView(std::shared_ptr<UIView> view) { m_view = std::move(view); }

private:
    // The outermost container: the controller that presents on behalf of this one.
    UIViewController* presentationRoot();
    const UIViewController* presentationRoot() const;
    void dismissPresented(bool animated);

    std::shared_ptr<UIView> m_view;
    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::string m_title;
    UINavigationItem m_navigationItem;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    UIModalPresentationStyle m_modalPresentationStyle { UIModalPresentationStyle::FullScreen };
};
