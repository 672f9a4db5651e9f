#include "gate/FaceIDLockView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIScreen.h"
#include "shared/LanguageManager.h"
#include "shared/LockScreenControls.h"
#include "shared/DevicePaths.h"
#include "shared/ProtectedCallback.h"

namespace {

// An icon that cannot be had leaves the button without a picture; it still asks.
std::shared_ptr<UIImage> icon(const char* name) { return lockScreenPicture(std::string(DevicePaths::gateImageFolder) + "/" + name + ".png"); }

constexpr double iconSize = 60;

}

FaceIDLockView::FaceIDLockView(CGRect frame, bool showsIcons)
    : UIView(frame)
    , m_showsIcons(showsIcons)
{
    configureView();
}

LABiometryType FaceIDLockView::biometryType() const
{
    auto context = std::make_shared<LAContext>();
    if (context->canEvaluatePolicy(LAPolicy::DeviceOwnerAuthentication))
        return context->biometryType();
    return LABiometryType::None;
}

std::shared_ptr<UIButton> FaceIDLockView::authButton()
{
    if (!m_authButton) {
        m_authButton = UIButton::buttonWithType(UIButtonType::Custom);
        // Only Touch ID gets its own icon; Face ID and no biometry share the face.
        auto image = m_showsIcons ? icon(biometryType() != LABiometryType::TouchID ? "faceid" : "touchid") : nullptr;
        m_authButton->setImage(image, UIControlState::Normal);
        m_authButton->setImage(image, UIControlState::Highlighted);
    }
    return m_authButton;
}

std::shared_ptr<UILabel> FaceIDLockView::tipLabel()
{
    if (!m_tipLabel) {
        m_tipLabel = lockScreenLabel(biometryType() != LABiometryType::TouchID ? "点击验证面容解锁" : "点击验证指纹解锁", 14, UIColor::blackColor());
    }
    return m_tipLabel;
}

void FaceIDLockView::configureView()
{
    // Placed on the screen, not on the view, as the system's lock screens are.
    CGSize screen = UIScreen::mainScreen().bounds().size;
    setBackgroundColor(UIColor::whiteColor());
    addSubview(authButton());
    addSubview(tipLabel());
    authButton()->setFrame(CGRectMake(screen.width / 2 - iconSize / 2, screen.height / 2 - iconSize / 2, iconSize, iconSize));
    tipLabel()->setFrame(CGRectMake(20, screen.height / 2 + iconSize / 2 + 20, screen.width - 40, 30));
    configureAction();
}

void FaceIDLockView::configureAction() { authButton()->addTarget(this, &FaceIDLockView::authAction, UIControlEvents::TouchUpInside); }

void FaceIDLockView::authAction()
{
    guarded("asking for Touch ID / Face ID", [this] { evaluate(); });
}

void FaceIDLockView::evaluate()
{
    auto context = std::make_shared<LAContext>();
    std::string reason = LanguageManager::getLanguageString("请验证后打开App");
    // The reply holds the view until the main queue has run it.
    auto self = std::static_pointer_cast<FaceIDLockView>(sharedFromThis());
    context->evaluatePolicy(LAPolicy::DeviceOwnerAuthentication, reason, [self](bool success, std::shared_ptr<NSError>) {
        RunLoop::main().dispatchAsync([self, success] {
            // A failure or cancel changes nothing: the user may tap again.
            if (!success)
                return;
            // The completion removes this lock screen.
            guarded("the Touch ID / Face ID reply", [&] { callProtected(*self, self->m_completeBlock, true); });
        });
    });
}
