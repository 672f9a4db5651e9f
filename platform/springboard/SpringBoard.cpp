#include "platform/springboard/SpringBoard.h"

#include "platform/ui/UIScreen.h"

SBSceneView::SBSceneView(CGRect frame, std::shared_ptr<SBApplication> application)
    : UIView(frame)
    , m_application(std::move(application))
{
    setBackgroundColor(UIColor::colorWithRGBA(0.93, 0.95, 0.98, 1));
}

SBApplicationSceneViewController::SBApplicationSceneViewController(std::shared_ptr<SBApplication> application)
    : m_application(std::move(application))
{
}

void SBApplicationSceneViewController::loadView()
{
    auto bounds = UIScreen::mainScreen().bounds();
    setView(std::make_shared<UIView>(bounds));
    m_sceneView = std::make_shared<SBSceneView>(bounds, m_application);
    view()->addSubview(m_sceneView);
}

SBSceneView* SBApplicationSceneViewController::sceneView()
{
    view();
    return m_sceneView.get();
}

void SBApplicationSceneViewController::viewDidAppear(bool) { ++m_appearances; }

SBUIController& SBUIController::sharedInstance()
{
    static auto controller = std::make_shared<SBUIController>();
    return *controller;
}

void SpringBoard::registerClasses()
{
    Class application = objc_registerClass<SBApplication>("SBApplication");
    class_addMethod(application, "bundleIdentifier",
        +[](id self, SEL) -> NSString { return static_cast<SBApplication*>(self)->bundleIdentifier(); }, "@@:");

    Class sceneView = objc_registerClass<SBSceneView>("SBSceneView");
    class_addMethod(sceneView, "application",
        +[](id self, SEL) -> id { return static_cast<SBSceneView*>(self)->application(); }, "@@:");

    Class scene = objc_registerClass<SBApplicationSceneViewController>("SBApplicationSceneViewController");
    class_addMethod(scene, "viewDidAppear:",
        +[](id self, SEL, bool animated) { static_cast<SBApplicationSceneViewController*>(self)->viewDidAppear(animated); }, "v@:B");
    class_addMethod(scene, "_sceneView",
        +[](id self, SEL) -> id { return static_cast<SBApplicationSceneViewController*>(self)->sceneView(); }, "@@:");
    class_addMethod(scene, "application",
        +[](id self, SEL) -> id { return static_cast<SBApplicationSceneViewController*>(self)->application(); }, "@@:");
    class_addMethod(scene, "bundleIdentifier",
        +[](id self, SEL) -> NSString { return static_cast<SBApplicationSceneViewController*>(self)->bundleIdentifier(); }, "@@:");

    Class ui = objc_registerClass<SBUIController>("SBUIController");
    class_addMethod(ui, "_deviceUILocked", +[](id self, SEL) { static_cast<SBUIController*>(self)->deviceUILocked(); }, "v@:");
}
