#include "platform/ui/UIViewController.h"

#include "platform/ui/UIScreen.h"

#include <algorithm>

UIViewController::~UIViewController() = default;

std::shared_ptr<UIView> UIViewController::view()
{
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

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child)
{
    if (!child || child.get() == this)
        return;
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
