// The launch gate's pattern lock: dot images from the files installed with the gate, and a
// drawing checked against the stored pattern.

#include "gate/AppLockManager.h"
#include "shared/CirclLockViewController.h"
#include "shared/LanguageManager.h"
#include "shared/DevicePaths.h"
#include "shared/ProtectedCallback.h"

#include <map>

namespace {

// The dot images ship with the gate and change only when it is installed again, which starts
// the home screen anew: each is read once and kept. One that could not be read is tried again.
std::shared_ptr<UIImage> installedImage(const char* name)
{
    static std::map<std::string, std::shared_ptr<UIImage>, std::less<>> kept;
    auto& image = kept[name];
    if (!image)
        image = UIImage::imageWithContentsOfFile(std::string(DevicePaths::gateImageFolder) + "/" + name + ".png");
    return image;
}

}

std::shared_ptr<UIImage> CirclLockView::dotImage(DotLook look)
{
    switch (look) {
    case DotLook::Normal: return installedImage("tvn_circle_normal");
    case DotLook::Selected: return installedImage("tvn_circle_selected");
    case DotLook::Wrong: return installedImage("tvn_circle_wrong");
    }
    return nullptr;
}

void CirclLockViewController::patternDrawn(const std::string& patternText)
{
    // Read afresh at every drawing: a pattern saved meanwhile counts at once. With no pattern
    // stored (the sentinel), any drawing opens the app; with a store that cannot be read, none.
    auto stored = AppLockManager::shareInstance().circlePassWordForDrawing();
    if (stored && (*stored == patternText || *stored == AppLockManager::noPatternSentinel)) {
        // The completion removes this controller.
        callProtected(*this, m_completeBlock, true);
        return;
    }
    if (m_lockView)
        m_lockView->noticeLable()->setText(LanguageManager::getLanguageString("密码错误"));
}
