#include "gate/CoverLockView.h"

CoverLockView::CoverLockView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
}

void CoverLockView::touchesEnded(const UITouchSet&, const UIEvent*)
{
    // A copy: a retry that succeeds removes this cover.
    auto block = m_retryBlock;
    if (block)
        block();
}
