#pragma once

#include "PatternLockVariant.h"
#include "platform/ui/UIViewController.h"

#include <functional>

// Stand-in until the pattern grid exists: the screen and its two callbacks.
class CirclLockViewController : public UIViewController {
public:
    void viewDidLoad() override;

    const CirclLockCompletion& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(CirclLockCompletion block) { m_completeBlock = std::move(block); }
    const std::function<void()>& cancleBlock() const { return m_cancleBlock; }
    void setCancleBlock(std::function<void()> block) { m_cancleBlock = std::move(block); }

private:
    CirclLockCompletion m_completeBlock;
    std::function<void()> m_cancleBlock;
};
