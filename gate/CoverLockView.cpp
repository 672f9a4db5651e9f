#include "gate/CoverLockView.h"

#include "shared/LockScreenControls.h"
#include "shared/ProtectedCallback.h"

namespace {
constexpr double hintHeight = 30;
constexpr double hintInset = 20;
}

CoverLockView::CoverLockView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
    // The cover says what to do; without its hint it still covers.
    guarded("the cover's hint", [this] {
        auto hint = lockScreenLabel("点击重试", 16, UIColor::darkGrayColor());
        CGSize size = bounds().size;
        hint->setFrame(CGRectMake(hintInset, size.height / 2 - hintHeight / 2, size.width - 2 * hintInset, hintHeight));
        // Touches go to the cover itself.
        hint->setUserInteractionEnabled(false);
        addSubview(hint);
    });
}

void CoverLockView::touchesEnded(const UITouchSet&, const UIEvent*)
{
    // A retry that succeeds removes this cover.
    guarded("trying the lock screen again", [this] { callProtected(*this, m_retryBlock); });
}
