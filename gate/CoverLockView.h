#pragma once

#include "platform/ui/UIView.h"

#include <functional>

// The last cover over a locked app, for when not even a plain lock screen could be built: white,
// it keeps every touch from the app, and a tap tries again to bring up the lock screen.
class CoverLockView : public UIView {
public:
    explicit CoverLockView(CGRect frame);

    // Called at the end of each tap.
    const std::function<void()>& retryBlock() const { return m_retryBlock; }
    void setRetryBlock(std::function<void()> block) { m_retryBlock = std::move(block); }

    void touchesBegan(const UITouchSet&, const UIEvent*) override { }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { }
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { }

private:
    std::function<void()> m_retryBlock;
};
