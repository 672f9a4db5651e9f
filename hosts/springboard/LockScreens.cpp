/*
 * Names the lock screens over a scene by looking at the direct subviews of its controller's view.
 * For each subview it takes the class of the child controller that owns the view if there is one,
 * else the view's own class, and maps that class name to a kind.
 */
#include "hosts/springboard/LockScreens.h"

#include <map>

std::vector<std::string> lockScreensOver(UIViewController& scene)
{
    static const std::map<std::string, std::string, std::less<>> kinds {
        { "CirclLockViewController", "pattern" },
        { "FaceIDLockViewController", "biometric" },
        { "ImageLockView", "picture" },
        { "CoverLockView", "cover" },
    };
    std::vector<std::string> found;
    // An unloaded view is never touched, so asking does not force it to load, and the answer is
    // empty.
    if (!scene.isViewLoaded())
        return found;
    for (auto& view : scene.view()->subviews()) {
        std::string name = view->className();
        // If more than one loaded child owns the same view, the last one's class name wins.
        for (auto& child : scene.childViewControllers())
            if (child->isViewLoaded() && child->view() == view)
                name = child->className();
        if (auto kind = kinds.find(name); kind != kinds.end())
            found.push_back(kind->second);
    }
    return found;
}
