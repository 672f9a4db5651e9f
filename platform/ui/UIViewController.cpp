/*
 * Implements the navigation item's setters, lazy loading of a controller's view, the parent and
 * child controller tree, and modal presentation. Each navigation item setter stores the value and
 * then runs the item's change handler. Presentation always goes through the presentation root, the
 * outermost controller reached by following the weak parent links. The root holds the presented
 * controller strongly, and the presented one points back weakly. Presenting adds the presented
 * view to the key window between the appearance callbacks; dismissing first dismisses whatever the
 * presented controller presents, then undoes that work in the reverse order.
 */
#include "platform/ui/UIViewController.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cstdio>

void UINavigationItem::setTitle(std::optional<std::string> title)
{
    m_title = std::move(title);
    // Runs after the store, so a bar's handler reads the new value; with no handler set it does
    // nothing.
    changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item)
{
    m_rightBarButtonItem = std::move(item);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item)
{
    m_leftBarButtonItem = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    changed();
}

UIViewController::~UIViewController() = default;

std::shared_ptr<UIView> UIViewController::view()
{
    // loadView may be overridden to leave m_view null, and then a plain screen-sized view is used;
    // because m_view is set before viewDidLoad, a call to view() inside viewDidLoad does not load
    // again.
    if (!m_view) {
        loadView();
        if (!m_view)
            m_view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        viewDidLoad();
    }
    return m_view;
}

void UIViewController::loadView()
{
    m_view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
}

void UIViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    // Notifies the bar, since a navigation item without its own title shows the controller's
    // title.
    m_navigationItem.changed();
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child)
{
    if (!child || child.get() == this)
        return;
    // Detaches from any earlier parent first, so a child sits in only one parent's list; adding it
    // again to the same parent moves it to the end.
    child->removeFromParentViewController();
    child->m_parent = sharedFromThis();
    m_children.push_back(std::move(child));
}

void UIViewController::removeFromParentViewController()
{
    auto parent = m_parent.lock();
    m_parent.reset();
    if (!parent)
        return;
    std::erase_if(parent->m_children, [this](auto& c) { return c.get() == this; });
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    // Starts at the parent, not at this controller, and returns the nearest ancestor that is a
    // navigation controller.
    for (auto c = m_parent.lock(); c; c = c->m_parent.lock())
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(c))
            return navigation;
    return nullptr;
}

UIViewController* UIViewController::presentationRoot()
{
    UIViewController* c = this;
    while (auto parent = c->m_parent.lock())
        c = parent.get();
    return c;
}

const UIViewController* UIViewController::presentationRoot() const
{
    return const_cast<UIViewController*>(this)->presentationRoot();
}

namespace {

bool coversPresenter(UIModalPresentationStyle style)
{
    // Only the two Over styles leave the presenter on screen, so only for them does the presenter
    // get no disappear callbacks.
    return style != UIModalPresentationStyle::OverFullScreen && style != UIModalPresentationStyle::OverCurrentContext;
}

}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated, std::function<void()> completion)
{
    if (!controller)
        return;
    // For a child inside a navigation controller, the presenter is the outermost container, not
    // the child.
    UIViewController* presenter = presentationRoot();
    if (presenter->m_presented) {
        std::fprintf(stderr, "Warning: attempt to present %s on %s which is already presenting %s\n", controller->description().c_str(),
            presenter->description().c_str(), presenter->m_presented->description().c_str());
        return;
    }
    if (controller->m_presenting.lock() || controller.get() == presenter) {
        std::fprintf(stderr, "Warning: %s is already presented\n", controller->description().c_str());
        return;
    }
    // Keep both alive while the handlers below run.
    auto keepPresenter = presenter->sharedFromThis();
    auto window = UIApplication::sharedApplication().keyWindow();
    // The links are set before any callback, so presentedViewController already answers inside
    // viewWillAppear.
    presenter->m_presented = controller;
    controller->m_presenting = keepPresenter;
    bool covers = coversPresenter(controller->m_modalPresentationStyle);

    // This may load the view and run viewDidLoad before the frame is set.
    auto view = controller->view();
    view->setFrame(window->bounds());
    if (covers)
        presenter->viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    window->addSubview(view);
    UILayout::setNeedsLayoutInTree(*view);
    controller->viewDidAppear(animated);
    if (covers)
        presenter->viewDidDisappear(animated);
    UIResponderChain::coverChanged();
    if (completion)
        completion();
}

void UIViewController::dismissPresented(bool animated)
{
    // The local copy keeps the presented controller alive after m_presented is reset below.
    auto presented = m_presented;
    if (!presented)
        return;
    // Dismisses depth first, so the innermost presented controller goes before the ones beneath
    // it.
    presented->dismissPresented(animated);
    bool covers = coversPresenter(presented->m_modalPresentationStyle);
    presented->viewWillDisappear(animated);
    if (covers)
        viewWillAppear(animated);
    // Checks first so that a view that was never loaded is not loaded just to be removed.
    if (presented->isViewLoaded())
        presented->view()->removeFromSuperview();
    m_presented.reset();
    presented->m_presenting.reset();
    presented->viewDidDisappear(animated);
    if (covers)
        viewDidAppear(animated);
    UIResponderChain::coverChanged();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    UIViewController* root = presentationRoot();
    // If the root presents something, that is dismissed; otherwise the root itself is dismissed by
    // its presenter. The completion runs even when nothing was dismissed.
    std::shared_ptr<UIViewController> presenter = root->m_presented ? root->sharedFromThis() : root->m_presenting.lock();
    if (presenter)
        presenter->dismissPresented(animated);
    if (completion)
        completion();
}

// Answered through the root, so a child of a container reports the container's presentation.
std::shared_ptr<UIViewController> UIViewController::presentedViewController() const { return presentationRoot()->m_presented; }

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const { return presentationRoot()->m_presenting.lock(); }
