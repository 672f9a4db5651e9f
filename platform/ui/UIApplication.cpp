/*
 * Gives the process a single application object, created on first use. Its key window is created
 * lazily to fill the main screen, the status bar frame is derived from the screen's size, and
 * clearing the delegate installs a plain one instead.
 */
#include "platform/ui/UIApplication.h"

#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

UIApplication& UIApplication::sharedApplication()
{
    static UIApplication application;
    return application;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow()
{
    if (!m_keyWindow)
        m_keyWindow = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    return m_keyWindow;
}

CGRect UIApplication::statusBarFrame() const
{
    if (m_statusBarHidden)
        return {};
    // Taller screens have the taller status bar of the notched devices.
    double width = UIScreen::mainScreen().bounds().size.width;
    double height = UIScreen::mainScreen().bounds().size.height >= 812 ? 44 : 20;
    return { { 0, 0 }, { width, height } };
}

std::shared_ptr<UIWindow> UIApplicationDelegate::window() const { return UIApplication::sharedApplication().keyWindow(); }

void UIApplication::setDelegate(std::shared_ptr<UIApplicationDelegate> delegate)
{
    // A null delegate is replaced by a fresh plain one, which is how delegate() never returns
    // nullptr.
    m_delegate = delegate ? std::move(delegate) : std::make_shared<UIApplicationDelegate>();
}
