// The launch gate's entry: at load time it hooks the home screen's scene controller and device
// lock, and adds the lock decision and the three presenting operations to the scene controller.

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

void checkIfNeedLock(id self, SEL, NSString bundleIdentifier)
{
    switch (LockDecision::styleFor(bundleIdentifier)) {
    case LockDecision::Style::Pattern:
        msgSend<void(NSString)>(self, "showCircleLockView:", bundleIdentifier);
        break;
    case LockDecision::Style::Biometric:
        msgSend<void(NSString)>(self, "showFaceIDLockView:", bundleIdentifier);
        break;
    case LockDecision::Style::None:
        break;
    }
}

bool isAppLock(id, SEL, NSString bundleIdentifier) { return LockDecision::isAppLock(bundleIdentifier); }

void showCircleLockView(id self, SEL, NSString bundleIdentifier)
{
    auto* scene = sceneController(self);
    if (!scene)
        return;
    auto lock = std::make_shared<CirclLockViewController>();
    coverScene(*scene, lock);
    std::weak_ptr<CirclLockViewController> weakLock = lock;
    lock->setCompleteBlock([weakLock, bundleIdentifier](bool passed) {
        if (auto strongLock = weakLock.lock(); strongLock && passed)
            unlockController(*strongLock, bundleIdentifier);
    });
    // Cancel leaves the lock screen in place.
    lock->setCancleBlock([] { });
}

void showFaceIDLockView(id self, SEL, NSString bundleIdentifier)
{
    auto* scene = sceneController(self);
    if (!scene)
        return;
    auto lock = std::make_shared<FaceIDLockViewController>();
    coverScene(*scene, lock);
    std::weak_ptr<FaceIDLockViewController> weakLock = lock;
    lock->setCompleteBlock([weakLock, bundleIdentifier](bool passed) {
        if (auto strongLock = weakLock.lock(); strongLock && passed)
            unlockController(*strongLock, bundleIdentifier);
    });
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
    lock->setCancleBlock([] { });
}

void viewDidAppearHook(id self, SEL sel, bool animated)
{
    char trace[96];
    std::snprintf(trace, sizeof trace, "-[<SBApplicationSceneViewController: %p> viewDidAppear:%d]: ", static_cast<void*>(self), animated ? 1 : 0);
    NSLog(std::string(trace) + (self ? self->description() : "(null)"));

    // The home screen must survive whatever the gate meets: a failed decision opens the app.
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
