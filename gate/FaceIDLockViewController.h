#pragma once

#include "gate/FaceIDLockView.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

// Shows the biometric lock over a locked app and relays its pass to the presenter.
class FaceIDLockViewController : public UIViewController {
public:
    void viewDidLoad() override;

    const std::function<void(bool)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(bool)> block) { m_completeBlock = std::move(block); }
    std::shared_ptr<FaceIDLockView> lockView() const { return m_lockView; }

private:
    std::function<void(bool)> m_completeBlock;
    std::shared_ptr<FaceIDLockView> m_lockView;
};
