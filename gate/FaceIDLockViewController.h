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
    // Off for the plainer screen that stands in when the whole one could not be built: the
    // button and hint without the icon pictures. Takes effect when the view loads.
    bool showsIcons() const { return m_showsIcons; }
    void setShowsIcons(bool shows) { m_showsIcons = shows; }

    std::shared_ptr<FaceIDLockView> lockView() const { return m_lockView; }

private:
    std::function<void(bool)> m_completeBlock;
    std::shared_ptr<FaceIDLockView> m_lockView;
    bool m_showsIcons { true };
};
