// The launch gate's pattern lock: dot images from the files installed with the gate, and a
// drawing checked against the stored pattern.

#include "gate/AppLockManager.h"
#include "shared/CirclLockViewController.h"
#include "shared/LanguageManager.h"
#include "shared/DevicePaths.h"
#include "shared/ProtectedCallback.h"

namespace {

std::string imagePath(const std::string& name) { return std::string(DevicePaths::gateImageFolder) + "/" + name + ".png"; }

}

std::shared_ptr<UIImage> CirclLockView::dotImage(DotLook look)
{
    switch (look) {
    case DotLook::Normal: return UIImage::imageWithContentsOfFile(imagePath("tvn_circle_normal"));
    case DotLook::Selected: return UIImage::imageWithContentsOfFile(imagePath("tvn_circle_selected"));
    case DotLook::Wrong: return UIImage::imageWithContentsOfFile(imagePath("tvn_circle_wrong"));
    }
    return nullptr;
}

void CirclLockViewController::patternDrawn(const std::string& patternText)
{
    // Read afresh at every drawing: a pattern saved meanwhile counts at once. With no pattern
    // stored (the sentinel), any drawing opens the app.
    std::string stored = AppLockManager::shareInstance().circlePassWord();
    if (stored == patternText || stored == AppLockManager::noPatternSentinel) {
        // The completion removes this controller.
        callProtected(*this, m_completeBlock, true);
        return;
    }
    if (m_lockView)
        m_lockView->noticeLable()->setText(LanguageManager::getLanguageString("密码错误"));
}
