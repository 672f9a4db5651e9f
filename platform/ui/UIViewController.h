#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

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
    void setTitle(std::string title) { m_title = std::move(title); }

    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<UIViewController>);
    void removeFromParentViewController();

    std::shared_ptr<UIViewController> sharedFromThis() { return std::static_pointer_cast<UIViewController>(shared_from_this()); }

protected:
    void setView(std::shared_ptr<UIView> view) { m_view = std::move(view); }

private:
    std::shared_ptr<UIView> m_view;
    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::string m_title;
};
