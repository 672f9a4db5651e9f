#pragma once

#include "platform/auth/LAContext.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>

// The Touch ID / Face ID lock: one large icon and a hint on white. A tap on the icon asks the
// system prompt; a pass is reported through completeBlock, on the main thread.
class FaceIDLockView : public UIView {
public:
    // Without icons the button shows no picture, as when the icon files are missing.
    explicit FaceIDLockView(CGRect frame, bool showsIcons = true);

    const std::function<void(bool)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(bool)> block) { m_completeBlock = std::move(block); }

    std::shared_ptr<UIButton> authButton();
    std::shared_ptr<UILabel> tipLabel();

    void configureView();
    void configureAction();
    // Each tap starts a new evaluation; nothing is asked before the first tap.
    void authAction();
    // What the platform reports, 0 when it cannot evaluate the owner policy.
    LABiometryType biometryType() const;

private:
    void evaluate();

    std::function<void(bool)> m_completeBlock;
    std::shared_ptr<UIButton> m_authButton;
    std::shared_ptr<UILabel> m_tipLabel;
    bool m_showsIcons { true };
};
