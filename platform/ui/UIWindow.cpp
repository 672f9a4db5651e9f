#include "platform/ui/UIWindow.h"

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
{
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    m_rootViewController = std::move(controller);
    if (m_rootViewController) {
        auto view = m_rootViewController->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

bool UIWindow::sendTouch(UITouchPhase phase, CGPoint location)
{
    m_touch.windowLocation = location;
    m_touch.phase = phase;
    if (phase == UITouchPhase::Began) {
        auto hit = hitTest(location, nullptr);
        m_touch.view = hit;
        m_trackingRecognizers.clear();
        for (UIView* v = hit.get(); v; v = v->superview().get())
            for (auto& recognizer : v->gestureRecognizers())
                m_trackingRecognizers.push_back(recognizer);
        if (!hit)
            return false;
    }
    auto view = m_touch.view.lock();
    if (!view)
        return phase != UITouchPhase::Began;

    // Keep what the handlers may remove from the tree alive until the event is done.
    auto keepAlive = view;
    UITouchSet touches { &m_touch };
    UIEvent event { touches };
    for (auto& weak : m_trackingRecognizers) {
        auto recognizer = weak.lock();
        if (!recognizer)
            continue;
        switch (phase) {
        case UITouchPhase::Began: recognizer->touchesBegan(m_touch); break;
        case UITouchPhase::Moved: recognizer->touchesMoved(m_touch); break;
        case UITouchPhase::Ended: recognizer->touchesEnded(m_touch); break;
        case UITouchPhase::Cancelled: recognizer->touchesCancelled(m_touch); break;
        }
    }
    switch (phase) {
    case UITouchPhase::Began: view->touchesBegan(touches, &event); break;
    case UITouchPhase::Moved: view->touchesMoved(touches, &event); break;
    case UITouchPhase::Ended: view->touchesEnded(touches, &event); break;
    case UITouchPhase::Cancelled: view->touchesCancelled(touches, &event); break;
    }
    return true;
}
