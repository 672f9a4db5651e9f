/*
 * Draws the page shown for an opened app, provides the scene view controller that holds it and the
 * shared UI controller, and registers the hookable methods of these classes with the runtime.
 * SBApplicationSceneViewController builds its SBSceneView in loadView, and sceneView() asks for
 * view() first so that the scene view exists before it is returned. Each class_addMethod entry
 * forwards a selector to the C++ member of the same meaning by casting self, so its type encoding
 * ("@@:" returns an object, "v@:B" takes a bool and returns nothing) must keep matching that
 * member's signature.
 */
#include "platform/springboard/SpringBoard.h"

#include "platform/apps/LSApplicationWorkspace.h"
#include "platform/springboard/SBHomeScreenView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

// The bar's height below the status bar, and the side of the square icon in the middle of the
// page.
constexpr double titleBarHeight = 52;
constexpr double sceneIconSize = 96;

// The app's display name from the registry, the localized name first and the item name when that
// is empty; an empty string when no installed app has the identifier.
std::string registeredName(const std::string& bundleIdentifier)
{
    auto all = LSApplicationWorkspace::defaultWorkspace()->allInstalledApplications();
    // Entries that are not LSApplicationProxy objects fail the dynamic_cast and are passed over.
    for (auto& object : *all)
        if (auto* proxy = dynamic_cast<LSApplicationProxy*>(object.get()); proxy && proxy->applicationIdentifier() == bundleIdentifier)
            return proxy->localizedName().empty() ? proxy->itemName() : proxy->localizedName();
    return {};
}

}

// The app's own content is not ours to draw: a plain page in the app's colour with its name
// as the title and its icon, so a person sees at once which app opened.
SBSceneView::SBSceneView(CGRect frame, std::shared_ptr<SBApplication> application)
    : UIView(frame)
    , m_application(std::move(application))
{
    // With no registered name the identifier itself becomes the title and the icon's initial.
    std::string name = registeredName(m_application->bundleIdentifier());
    if (name.empty())
        name = m_application->bundleIdentifier();
    auto icon = SBIconImage(m_application->bundleIdentifier(), name);
    UIColor tint = SBIconTint(*icon);
    // Luma weights for red, green and blue: pure yellow (1, 1, 0) gives 0.886 and so a black
    // title, while pure blue gives 0.114 and so a white one.
    bool lightTint = 0.299 * tint.red + 0.587 * tint.green + 0.114 * tint.blue > 0.6;
    // Ninety percent white and ten percent tint: a tint channel of 1 gives 1.0 and one of 0 gives
    // 0.9, so the page always stays pale.
    setBackgroundColor(UIColor::colorWithRGBA(0.9 + tint.red * 0.1, 0.9 + tint.green * 0.1, 0.9 + tint.blue * 0.1, 1));

    // The bar starts at the top of the screen and runs under the status bar, so its height adds
    // the status bar's to the title bar's.
    double top = UIApplication::sharedApplication().statusBarFrame().size.height;
    auto bar = std::make_shared<UIView>(CGRect { { 0, 0 }, { frame.size.width, top + titleBarHeight } });
    bar->setBackgroundColor(tint);
    bar->setUserInteractionEnabled(false);
    addSubview(bar);
    auto title = std::make_shared<UILabel>(CGRect { { 16, top + 8 }, { frame.size.width - 32, 36 } });
    title->setText(name);
    title->setFont(UIFont::boldSystemFontOfSize(28));
    title->setTextColor(lightTint ? UIColor::blackColor() : UIColor::whiteColor());
    bar->addSubview(title);

    auto picture = std::make_shared<UIImageView>(icon);
    // Centred across, and 30 points above the middle of the page.
    picture->setFrame({ { (frame.size.width - sceneIconSize) / 2, (frame.size.height - sceneIconSize) / 2 - 30 }, { sceneIconSize, sceneIconSize } });
    addSubview(picture);
    // The identifier sits 16 points under the icon, inset 16 points on both sides.
    auto caption = std::make_shared<UILabel>(CGRect { { 16, picture->frame().maxY() + 16 }, { frame.size.width - 32, 20 } });
    caption->setText(m_application->bundleIdentifier());
    caption->setFont(UIFont::systemFontOfSize(13));
    caption->setTextColor(UIColor::colorWithRGBA(0.45, 0.45, 0.5, 1));
    caption->setTextAlignment(NSTextAlignment::Center);
    addSubview(caption);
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
    // Called for its effect: loading the view runs loadView, which sets m_sceneView.
    view();
    return m_sceneView.get();
}

void SBApplicationSceneViewController::viewDidAppear(bool) { ++m_appearances; }

SBUIController& SBUIController::sharedInstance()
{
    // Made on the first call; every later call returns the same controller.
    static auto controller = std::make_shared<SBUIController>();
    return *controller;
}

void SpringBoard::registerClasses()
{
    Class application = objc_registerClass<SBApplication>("SBApplication");
    class_addMethod(
        application, "bundleIdentifier",
        +[](id self, SEL) -> NSString { return static_cast<SBApplication*>(self)->bundleIdentifier(); }, "@@:");

    Class sceneView = objc_registerClass<SBSceneView>("SBSceneView");
    class_addMethod(
        sceneView, "application",
        +[](id self, SEL) -> id { return static_cast<SBSceneView*>(self)->application(); }, "@@:");

    Class scene = objc_registerClass<SBApplicationSceneViewController>("SBApplicationSceneViewController");
    class_addMethod(
        scene, "viewDidAppear:",
        +[](id self, SEL, bool animated) { static_cast<SBApplicationSceneViewController*>(self)->viewDidAppear(animated); }, "v@:B");
    class_addMethod(
        scene, "_sceneView",
        +[](id self, SEL) -> id { return static_cast<SBApplicationSceneViewController*>(self)->sceneView(); }, "@@:");
    class_addMethod(
        scene, "application",
        +[](id self, SEL) -> id { return static_cast<SBApplicationSceneViewController*>(self)->application(); }, "@@:");
    class_addMethod(
        scene, "bundleIdentifier",
        +[](id self, SEL) -> NSString { return static_cast<SBApplicationSceneViewController*>(self)->bundleIdentifier(); }, "@@:");

    Class ui = objc_registerClass<SBUIController>("SBUIController");
    class_addMethod(
        ui, "_deviceUILocked", +[](id self, SEL) { static_cast<SBUIController*>(self)->deviceUILocked(); }, "v@:");
}
