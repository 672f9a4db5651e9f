#pragma once

#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

// The home screen's classes that an injected library may hook. Their hookable methods are
// registered in the runtime and the home screen always reaches them through a message send.

class SBApplication : public NSObject {
public:
    explicit SBApplication(std::string bundleIdentifier)
        : m_bundleIdentifier(std::move(bundleIdentifier))
    {
    }
    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }

private:
    std::string m_bundleIdentifier;
};

// The view that shows an app's content.
class SBSceneView : public UIView {
public:
    SBSceneView(CGRect frame, std::shared_ptr<SBApplication>);
    SBApplication* application() const { return m_application.get(); }
    std::optional<std::string> displayedText() const override { return m_application->bundleIdentifier(); }

private:
    std::shared_ptr<SBApplication> m_application;
};

class SBApplicationSceneViewController : public UIViewController {
public:
    explicit SBApplicationSceneViewController(std::shared_ptr<SBApplication>);

    SBApplication* application() const { return m_application.get(); }
    const std::string& bundleIdentifier() const { return m_application->bundleIdentifier(); }
    SBSceneView* sceneView();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    int appearances() const { return m_appearances; }

private:
    std::shared_ptr<SBApplication> m_application;
    std::shared_ptr<SBSceneView> m_sceneView;
    int m_appearances { 0 };
};

class SBUIController : public NSObject {
public:
    static SBUIController& sharedInstance();
    // The messages the device locks and unlocks through, for hooks to follow; the home screen
    // itself keeps no lock state.
    void deviceUILocked() { }
    void deviceUIUnlocked() { }
};

namespace SpringBoard {
// Registers the classes above and their methods in the runtime; the home screen does this
// before any library is injected.
void registerClasses();
}
