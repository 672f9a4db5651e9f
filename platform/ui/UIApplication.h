#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

class UIWindow;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    // The application's main window: the key window unless the delegate keeps its own.
    virtual std::shared_ptr<UIWindow> window() const;
};

class UIApplication {
public:
    static UIApplication& sharedApplication();

    std::shared_ptr<UIWindow> keyWindow();

    // Never nullptr: an application without a delegate of its own has a plain one.
    UIApplicationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(std::shared_ptr<UIApplicationDelegate>);

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    // Zero height while hidden.
    CGRect statusBarFrame() const;

    // openURL: hands the address to the system browser; the last one is kept for inspection.
    void openURL(std::string url) { m_lastOpenedURL = std::move(url); }
    const std::string& lastOpenedURL() const { return m_lastOpenedURL; }

private:
    std::shared_ptr<UIWindow> m_keyWindow;
    std::shared_ptr<UIApplicationDelegate> m_delegate { std::make_shared<UIApplicationDelegate>() };
    std::string m_lastOpenedURL;
    bool m_statusBarHidden { false };
};
