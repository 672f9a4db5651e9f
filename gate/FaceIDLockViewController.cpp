#include "gate/FaceIDLockViewController.h"
#include "shared/ProtectedCallback.h"

void FaceIDLockViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto root = view();
    m_lockView = std::make_shared<FaceIDLockView>(root->bounds(), m_showsIcons);
    m_lockView->setBackgroundColor(UIColor::whiteColor());
    root->addSubview(m_lockView);
    // Read at the moment it runs, so the presenter may set the completion after the view loaded.
    std::weak_ptr<FaceIDLockViewController> weakSelf = std::static_pointer_cast<FaceIDLockViewController>(sharedFromThis());
    m_lockView->setCompleteBlock([weakSelf](bool passed) {
        if (auto self = weakSelf.lock())
            callProtected(*self, self->m_completeBlock, passed);
    });
}
