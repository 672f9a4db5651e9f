// The settings bundle's pattern lock: dot images from the bundle's own resources, and every
// drawing handed on as its pattern text (set and preview modes are the presenter's callbacks).

#include "settings/ADPrefsHelper.h"
#include "shared/CirclLockViewController.h"
#include "shared/ProtectedCallback.h"

std::shared_ptr<UIImage> CirclLockView::dotImage(DotLook look)
{
    switch (look) {
    case DotLook::Normal: return ADPrefsHelper::imageNamed("circle_normal.png");
    case DotLook::Selected: return ADPrefsHelper::imageNamed("circle_selected.png");
    case DotLook::Wrong: return ADPrefsHelper::imageNamed("circle_wrong.png");
    }
    return nullptr;
}

void CirclLockViewController::patternDrawn(const std::string& patternText)
{
    // The presenter's callback may dismiss this screen.
    callProtected(*this, m_completeBlock, patternText);
}
