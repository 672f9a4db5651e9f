#include "shared/CirclLockViewController.h"
#include "shared/LockScreenControls.h"
#include "shared/ProtectedCallback.h"

void CirclLockViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    configureView();
}

void CirclLockViewController::configureView()
{
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());

    // A missing or unreadable picture leaves white under the grid's veil.
    m_imageView = std::make_shared<UIImageView>(m_showsBackgroundPicture ? lockScreenPicture(backgroundImagePath) : nullptr);
    m_imageView->setBackgroundColor(UIColor::clearColor());
    m_imageView->setUserInteractionEnabled(false);
    m_imageView->setContentMode(UIViewContentMode::ScaleToFill);
    m_imageView->setFrame(root->bounds());
    root->insertSubview(m_imageView, 0);

    m_lockView = std::make_shared<CirclLockView>(root->bounds());
    root->addSubview(m_lockView);

    // Weak, so the grid never keeps its controller alive.
    std::weak_ptr<CirclLockViewController> weakSelf = std::static_pointer_cast<CirclLockViewController>(sharedFromThis());
    m_lockView->setCancleBlock([weakSelf] {
        // The owner's cancel may close this screen.
        if (auto self = weakSelf.lock())
            callProtected(*self, self->m_cancleBlock);
    });
    m_lockView->setCompleteBlock([weakSelf](const std::string& patternText) {
        if (auto self = weakSelf.lock())
            self->patternDrawn(patternText);
    });
}
