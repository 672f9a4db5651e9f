#pragma once

#include "platform/ui/UIViewController.h"

#include <functional>

// Stand-in until the biometric lock exists.
class FaceIDLockViewController : public UIViewController {
public:
    void viewDidLoad() override;
    const std::function<void(bool)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(bool)> block) { m_completeBlock = std::move(block); }

private:
    std::function<void(bool)> m_completeBlock;
};
