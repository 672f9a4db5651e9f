// The launch gate's entry: at load time it hooks the home screen's scene controller and device
// lock, and adds the lock decision and the three presenting operations to the scene controller.

#include "gate/AppLockManager.h"
#include "gate/CoverLockView.h"
#include "gate/FaceIDLockViewController.h"
#include "gate/ImageLockView.h"
#include "gate/LockDecision.h"
#include "gate/UnlockTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Runtime.h"
#include "shared/CirclLockViewController.h"

#include <cstdio>
#include <exception>

namespace {

IMP<void, bool> previousViewDidAppear;
IMP<void> previousDeviceUILocked;

// The scene controller is a UIKit view controller; the rest of its class is the home screen's.
UIViewController* sceneController(id self) { return dynamic_cast<UIViewController*>(self); }

void recordUnlock(const std::string& bundleIdentifier) { UnlockTimeStore::recordUnlock(bundleIdentifier, Clock::now()); }

// The unlock step for a lock screen that is a view controller over the scene.
void unlockController(UIViewController& lock, std::string bundleIdentifier)
{
    auto keepAlive = lock.sharedFromThis();
    lock.view()->removeFromSuperview();
    lock.removeFromParentViewController();
    recordUnlock(bundleIdentifier);
}

void coverScene(UIViewController& scene, const std::shared_ptr<UIViewController>& lock)
{
    auto sceneView = scene.view();
    auto lockView = lock->view();
    sceneView->addSubview(lockView);
    sceneView->bringSubviewToFront(lockView);
    scene.addChildViewController(lock);
}

// The whole lock screen, or the plainer one that stands in when the whole one cannot be built:
// the same proof, without the pictures read from files.
enum class LockLook {
    Whole,
    Plain
};

void presentCircleLock(UIViewController& scene, const std::string& bundleIdentifier, LockLook look)
{
    auto lock = std::make_shared<CirclLockViewController>();
    lock->setShowsBackgroundPicture(look == LockLook::Whole);
    coverScene(scene, lock);
    std::weak_ptr<CirclLockViewController> weakLock = lock;
    lock->setCompleteBlock([weakLock, bundleIdentifier](bool passed) {
        if (auto strongLock = weakLock.lock(); strongLock && passed)
            unlockController(*strongLock, bundleIdentifier);
    });
    // Cancel leaves the lock screen in place.
    lock->setCancleBlock([] {});
}

void presentFaceIDLock(UIViewController& scene, const std::string& bundleIdentifier, LockLook look)
{
    auto lock = std::make_shared<FaceIDLockViewController>();
    lock->setShowsIcons(look == LockLook::Whole);
    coverScene(scene, lock);
    std::weak_ptr<FaceIDLockViewController> weakLock = lock;
    lock->setCompleteBlock([weakLock, bundleIdentifier](bool passed) {
        if (auto strongLock = weakLock.lock(); strongLock && passed)
            unlockController(*strongLock, bundleIdentifier);
    });
}

// False, with the failure logged and whatever it had put over the scene taken away, when the
// lock screen could not be built.
bool tryToCover(UIViewController& scene, LockDecision::Style style, const std::string& bundleIdentifier, LockLook look)
{
    auto sceneView = scene.view();
    size_t views = sceneView->subviews().size();
    size_t children = scene.childViewControllers().size();
    try {
        // The whole screen goes through the installed operations, as the decision's steps name them.
        if (look == LockLook::Whole)
            msgSend<void(NSString)>(&scene, style == LockDecision::Style::Pattern ? "showCircleLockView:" : "showFaceIDLockView:", bundleIdentifier);
        else if (style == LockDecision::Style::Pattern)
            presentCircleLock(scene, bundleIdentifier, look);
        else
            presentFaceIDLock(scene, bundleIdentifier, look);
        return true;
    } catch (const std::exception& error) {
        for (auto added = sceneView->subviews(); added.size() > views; added.pop_back())
            added.back()->removeFromSuperview();
        for (auto added = scene.childViewControllers(); added.size() > children; added.pop_back())
            added.back()->removeFromParentViewController();
        NSLog(std::string("Quillmoor: the ") + (look == LockLook::Whole ? "lock screen" : "plain lock screen") + " over " + bundleIdentifier
            + " could not be built: " + error.what());
        return false;
    }
}

// Once the decision says locked, no failure opens the app: a lock screen that cannot be built
// whole (a picture, memory, anything that throws) gives way to a plainer one of the same style,
// and when even that fails, to a cover that tries again at each tap.
void coverLockedApp(UIViewController& scene, LockDecision::Style style, const std::string& bundleIdentifier)
{
    auto tryBoth = [style, bundleIdentifier](UIViewController& target) {
        return tryToCover(target, style, bundleIdentifier, LockLook::Whole) || tryToCover(target, style, bundleIdentifier, LockLook::Plain);
    };
    if (tryBoth(scene))
        return;
    auto sceneView = scene.view();
    auto cover = std::make_shared<CoverLockView>(sceneView->bounds());
    sceneView->addSubview(cover);
    sceneView->bringSubviewToFront(cover);
    std::weak_ptr<UIViewController> weakScene = scene.sharedFromThis();
    std::weak_ptr<CoverLockView> weakCover = cover;
    cover->setRetryBlock([weakScene, weakCover, tryBoth] {
        auto strongScene = weakScene.lock();
        auto strongCover = weakCover.lock();
        if (strongScene && strongCover && tryBoth(*strongScene))
            strongCover->removeFromSuperview();
    });
}

void checkIfNeedLock(id self, SEL, NSString bundleIdentifier)
{
    auto style = LockDecision::styleFor(bundleIdentifier);
    if (style == LockDecision::Style::None)
        return;
    if (auto* scene = sceneController(self))
        coverLockedApp(*scene, style, bundleIdentifier);
}

bool isAppLock(id, SEL, NSString bundleIdentifier) { return LockDecision::isAppLock(bundleIdentifier); }

void showCircleLockView(id self, SEL, NSString bundleIdentifier)
{
    if (auto* scene = sceneController(self))
        presentCircleLock(*scene, bundleIdentifier, LockLook::Whole);
}

void showFaceIDLockView(id self, SEL, NSString bundleIdentifier)
{
    if (auto* scene = sceneController(self))
        presentFaceIDLock(*scene, bundleIdentifier, LockLook::Whole);
}

void showImageLockView(id self, SEL, NSString bundleIdentifier)
{
    auto* scene = sceneController(self);
    if (!scene)
        return;
    auto sceneView = scene->view();
    auto lock = std::make_shared<ImageLockView>(sceneView->bounds());
    sceneView->addSubview(lock);
    sceneView->bringSubviewToFront(lock);
    std::weak_ptr<ImageLockView> weakLock = lock;
    // A wrong pick is told by the view itself; only a right one unlocks.
    lock->setCompleteBlock([weakLock, bundleIdentifier](bool passed) {
        auto strongLock = weakLock.lock();
        if (!strongLock || !passed)
            return;
        strongLock->removeFromSuperview();
        recordUnlock(bundleIdentifier);
    });
    lock->setCancleBlock([] {});
}

void viewDidAppearHook(id self, SEL sel, bool animated)
{
    char trace[96];
    std::snprintf(trace, sizeof trace, "-[<SBApplicationSceneViewController: %p> viewDidAppear:%d]: ", static_cast<void*>(self), animated ? 1 : 0);
    NSLog(std::string(trace) + (self ? self->description() : "(null)"));

    // The home screen must survive whatever the gate meets. What fails before the decision (the
    // settings store unreadable, even for want of memory) locks nothing, as a missing store does:
    // without the store there is no telling which apps are locked. Past the decision a locked app
    // stays covered whatever fails (coverLockedApp).
    try {
        if (respondsToSelector(self, "_sceneView")) {
            id sceneView = msgSend<id()>(self, "_sceneView");
            if (respondsToSelector(sceneView, "application")) {
                id application = msgSend<id()>(sceneView, "application");
                if (respondsToSelector(application, "bundleIdentifier"))
                    msgSend<void(NSString)>(self, "checkIfNeedLock:", msgSend<NSString()>(application, "bundleIdentifier"));
            }
        }
    } catch (const std::exception& error) {
        NSLog(std::string("Quillmoor: lock decision failed: ") + error.what());
    }
    if (previousViewDidAppear)
        previousViewDidAppear(self, sel, animated);
}

// Locking the device forgets every unlock, so each locked app asks again.
void deviceUILockedHook(id self, SEL sel)
{
    if (previousDeviceUILocked)
        previousDeviceUILocked(self, sel);
    UnlockTimeStore::forgetAll();
}

__attribute__((constructor)) void installLaunchGate()
{
    Class scene = objc_getClass("SBApplicationSceneViewController");
    if (scene) {
        MSHookMessageEx(scene, "viewDidAppear:", &viewDidAppearHook, &previousViewDidAppear);
        class_addMethod(scene, "checkIfNeedLock:", &checkIfNeedLock, "v@:@");
        class_addMethod(scene, "isAppLock:", &isAppLock, "B@:@");
        class_addMethod(scene, "showImageLockView:", &showImageLockView, "v@:@");
        class_addMethod(scene, "showCircleLockView:", &showCircleLockView, "v@:@");
        class_addMethod(scene, "showFaceIDLockView:", &showFaceIDLockView, "v@:@");
    }
    if (Class ui = objc_getClass("SBUIController"))
        MSHookMessageEx(ui, "_deviceUILocked", &deviceUILockedHook, &previousDeviceUILocked);
}

}
