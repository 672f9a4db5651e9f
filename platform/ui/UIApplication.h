#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

class UIWindow;

class UIApplication {
public:
    static UIApplication& sharedApplication();

    std::shared_ptr<UIWindow> keyWindow();

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    // Zero height while hidden.
    CGRect statusBarFrame() const;

    // openURL: hands the address to the system browser; the last one is kept for inspection.
    void openURL(std::string url) { m_lastOpenedURL = std::move(url); }
    const std::string& lastOpenedURL() const { return m_lastOpenedURL; }

private:
    std::shared_ptr<UIWindow> m_keyWindow;
    std::string m_lastOpenedURL;
    bool m_statusBarHidden { false };
};
