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
#include "shared/ProtectedCallback.h"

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

enum class LockKind {
    Pattern,
    Biometric,
    Picture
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

void presentImageLock(UIViewController& scene, const std::string& bundleIdentifier, LockLook look)
{
    auto sceneView = scene.view();
    auto lock = std::make_shared<ImageLockView>(sceneView->bounds(), look == LockLook::Whole);
    // The view's rounded corners would let the app show at the corners of the screen: a white
    // ground under it, which goes with it.
    auto ground = std::make_shared<UIView>(sceneView->bounds());
    ground->setBackgroundColor(UIColor::whiteColor());
    sceneView->addSubview(ground);
    sceneView->addSubview(lock);
    sceneView->bringSubviewToFront(lock);
    std::weak_ptr<ImageLockView> weakLock = lock;
    std::weak_ptr<UIView> weakGround = ground;
    // A wrong pick is told by the view itself; only a right one unlocks.
    lock->setCompleteBlock([weakLock, weakGround, bundleIdentifier](bool passed) {
        auto strongLock = weakLock.lock();
        if (!strongLock || !passed)
            return;
        strongLock->removeFromSuperview();
        if (auto strongGround = weakGround.lock())
            strongGround->removeFromSuperview();
        recordUnlock(bundleIdentifier);
    });
    lock->setCancleBlock([] {});
}

void present(UIViewController& scene, LockKind kind, const std::string& bundleIdentifier, LockLook look)
{
    switch (kind) {
    case LockKind::Pattern: return presentCircleLock(scene, bundleIdentifier, look);
    case LockKind::Biometric: return presentFaceIDLock(scene, bundleIdentifier, look);
    case LockKind::Picture: return presentImageLock(scene, bundleIdentifier, look);
    }
}

// Takes away what a lock screen that failed half-built had put over the scene. Should even that
// fail, what stays lies under whatever covers the app next.
void removeAddedSince(UIViewController& scene, size_t views, size_t children) noexcept
{
    try {
        auto sceneView = scene.view();
        for (auto added = sceneView->subviews(); added.size() > views; added.pop_back())
            added.back()->removeFromSuperview();
        for (auto added = scene.childViewControllers(); added.size() > children; added.pop_back())
            added.back()->removeFromParentViewController();
    } catch (...) {
    }
}

void logBuildFailure(LockLook look, const std::string& bundleIdentifier, const char* reason) noexcept
{
    try {
        NSLog(std::string("Quillmoor: the ") + (look == LockLook::Whole ? "lock screen" : "plain lock screen") + " over " + bundleIdentifier
            + " could not be built: " + reason);
    } catch (...) {
    }
}

// False, with the failure logged and whatever it had put over the scene taken away, when the
// lock screen could not be built.
bool tryToCover(UIViewController& scene, LockKind kind, const std::string& bundleIdentifier, LockLook look) noexcept
{
    size_t views = 0;
    size_t children = 0;
    try {
        views = scene.view()->subviews().size();
        children = scene.childViewControllers().size();
        present(scene, kind, bundleIdentifier, look);
        return true;
    } catch (const std::exception& error) {
        removeAddedSince(scene, views, children);
        logBuildFailure(look, bundleIdentifier, error.what());
    } catch (...) {
        removeAddedSince(scene, views, children);
        logBuildFailure(look, bundleIdentifier, "an unknown failure");
    }
    return false;
}

bool tryBothLooks(UIViewController& scene, LockKind kind, const std::string& bundleIdentifier) noexcept
{
    return tryToCover(scene, kind, bundleIdentifier, LockLook::Whole) || tryToCover(scene, kind, bundleIdentifier, LockLook::Plain);
}

// Once the decision says locked, no failure opens the app: a lock screen that cannot be built
// whole (memory, anything that throws) gives way to a plainer one of the same kind, and when
// even that fails, to a white cover that tries again at each tap.
void coverLockedApp(UIViewController& scene, LockKind kind, const std::string& bundleIdentifier)
{
    if (tryBothLooks(scene, kind, bundleIdentifier))
        return;
    auto sceneView = scene.view();
    auto cover = std::make_shared<CoverLockView>(sceneView->bounds());
    sceneView->addSubview(cover);
    sceneView->bringSubviewToFront(cover);
    std::weak_ptr<UIViewController> weakScene = scene.sharedFromThis();
    std::weak_ptr<CoverLockView> weakCover = cover;
    cover->setRetryBlock([weakScene, weakCover, kind, bundleIdentifier] {
        auto strongScene = weakScene.lock();
        auto strongCover = weakCover.lock();
        if (strongScene && strongCover && tryBothLooks(*strongScene, kind, bundleIdentifier))
            strongCover->removeFromSuperview();
    });
}

void checkIfNeedLock(id self, SEL, NSString bundleIdentifier)
{
    auto style = guardedOr(LockDecision::Style::None, "the lock decision", [&] { return LockDecision::styleFor(bundleIdentifier); });
    if (style == LockDecision::Style::None)
        return;
    guarded("covering a locked app", [&] {
        auto* scene = sceneController(self);
        if (!scene)
            return;
        auto kind = style == LockDecision::Style::Pattern ? LockKind::Pattern : LockKind::Biometric;
        // The lock screen comes through the installed operation, as the decision's steps name it;
        // should the call itself fail, the same steps run here, so the app is covered all the same.
        // What a call that failed half-way had put over the scene goes first.
        size_t views = scene->view()->subviews().size();
        size_t children = scene->childViewControllers().size();
        try {
            msgSend<void(NSString)>(self, kind == LockKind::Pattern ? "showCircleLockView:" : "showFaceIDLockView:", bundleIdentifier);
        } catch (...) {
            removeAddedSince(*scene, views, children);
            coverLockedApp(*scene, kind, bundleIdentifier);
        }
    });
}

// What fails while asking (the settings store unreadable, even for want of memory) answers
// false, as the decision does: without the store there is no telling which apps are locked.
bool isAppLock(id, SEL, NSString bundleIdentifier)
{
    return guardedOr(false, "the per-app lock test", [&] { return LockDecision::isAppLock(bundleIdentifier); });
}

void showLockView(id self, LockKind kind, const std::string& bundleIdentifier)
{
    guarded("showing a lock screen", [&] {
        if (auto* scene = sceneController(self))
            coverLockedApp(*scene, kind, bundleIdentifier);
    });
}

void showCircleLockView(id self, SEL, NSString bundleIdentifier) { showLockView(self, LockKind::Pattern, bundleIdentifier); }

void showFaceIDLockView(id self, SEL, NSString bundleIdentifier) { showLockView(self, LockKind::Biometric, bundleIdentifier); }

void showImageLockView(id self, SEL, NSString bundleIdentifier) { showLockView(self, LockKind::Picture, bundleIdentifier); }

void viewDidAppearHook(id self, SEL sel, bool animated)
{
    guarded("the trace line", [&] {
        char trace[96];
        std::snprintf(trace, sizeof trace, "-[<SBApplicationSceneViewController: %p> viewDidAppear:%d]: ", static_cast<void*>(self), animated ? 1 : 0);
        NSLog(std::string(trace) + (self ? self->description() : "(null)"));
    });

    // The home screen must survive whatever the gate meets. What fails before the decision (the
    // settings store unreadable, even for want of memory) locks nothing, as a missing store does:
    // without the store there is no telling which apps are locked. Past the decision a locked app
    // stays covered whatever fails (coverLockedApp).
    guarded("the lock decision", [&] {
        if (!respondsToSelector(self, "_sceneView"))
            return;
        id sceneView = msgSend<id()>(self, "_sceneView");
        if (!respondsToSelector(sceneView, "application"))
            return;
        id application = msgSend<id()>(sceneView, "application");
        if (respondsToSelector(application, "bundleIdentifier"))
            msgSend<void(NSString)>(self, "checkIfNeedLock:", msgSend<NSString()>(application, "bundleIdentifier"));
    });
    if (previousViewDidAppear)
        previousViewDidAppear(self, sel, animated);
}

// Locking the device forgets every unlock, so each locked app asks again.
void deviceUILockedHook(id self, SEL sel)
{
    if (previousDeviceUILocked)
        previousDeviceUILocked(self, sel);
    guarded("forgetting the unlocks", [] { UnlockTimeStore::forgetAll(); });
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
