/*
 * Delivers one simulated finger to the view tree. At touch-down sendTouch hit-tests, remembers the
 * hit view and collects the gesture recognisers from that view up to the window. Each phase then
 * goes to those recognisers first and to the view second. Once any recogniser reports Began,
 * Changed or Ended, the view gets touchesCancelled and hears no more of the touch. m_touch,
 * m_trackingRecognizers and m_touchTakenByRecognizer are rebuilt only on Began, so every gesture
 * must open with Began.
 */
#include "platform/ui/UIWindow.h"

#include "platform/ui/UIControl.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
{
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    // The old root view is detached only if isViewLoaded reports it loaded.
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    m_rootViewController = std::move(controller);
    if (m_rootViewController) {
        auto view = m_rootViewController->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

void UIWindow::feedRecognizers(UITouchPhase phase)
{
    // Recognisers are held weakly: expired or disabled ones are skipped, and each of the rest gets
    // the same single touch.
    for (auto& weak : m_trackingRecognizers) {
        auto recognizer = weak.lock();
        if (!recognizer || !recognizer->isEnabled())
            continue;
        switch (phase) {
        case UITouchPhase::Began: recognizer->touchesBegan(m_touch); break;
        case UITouchPhase::Moved: recognizer->touchesMoved(m_touch); break;
        case UITouchPhase::Ended: recognizer->touchesEnded(m_touch); break;
        case UITouchPhase::Cancelled: recognizer->touchesCancelled(m_touch); break;
        }
    }
}

bool UIWindow::aRecognizerTookTheTouch() const
{
    for (auto& weak : m_trackingRecognizers) {
        auto recognizer = weak.lock();
        if (!recognizer)
            continue;
        auto state = recognizer->state();
        // Possible, Failed and any other state leave the touch with the view.
        if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed || state == UIGestureRecognizerState::Ended)
            return true;
    }
    return false;
}

bool UIWindow::sendTouch(UITouchPhase phase, CGPoint location)
{
    m_touch.windowLocation = location;
    m_touch.phase = phase;
    if (phase == UITouchPhase::Began) {
        auto hit = hitTest(location, nullptr);
        m_touch.view = hit;
        m_touchTakenByRecognizer = false;
        // The walk runs from the hit view up through its superviews, so the innermost view's
        // recognisers come first.
        m_trackingRecognizers.clear();
        // A control keeps its own taps: tap recognisers of the views around it stay out.
        bool hitControl = dynamic_cast<UIControl*>(hit.get()) != nullptr;
        for (UIView* v = hit.get(); v; v = v->superview().get()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (hitControl && v != hit.get() && dynamic_cast<UITapGestureRecognizer*>(recognizer.get()))
                    continue;
                recognizer->reset();
                m_trackingRecognizers.push_back(recognizer);
            }
        }
        // With nothing hit, the tracking list stays empty and m_touch.view is null, so later
        // phases reach no view and return true.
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
    // A recogniser that fired on an earlier event (a long press held) has already taken it.
    if (!m_touchTakenByRecognizer && phase != UITouchPhase::Began && aRecognizerTookTheTouch()) {
        m_touchTakenByRecognizer = true;
        view->touchesCancelled(touches, &event);
    }
    feedRecognizers(phase);
    if (m_touchTakenByRecognizer)
        return true;
    // This runs only for Moved, Ended or Cancelled, so touchesBegan always reaches the view.
    // Example: on a tap over a view with a tap recogniser, Ended moves the recogniser to Ended, so
    // the view gets touchesCancelled instead of touchesEnded.
    if (phase != UITouchPhase::Began && aRecognizerTookTheTouch()) {
        m_touchTakenByRecognizer = true;
        view->touchesCancelled(touches, &event);
        return true;
    }
    switch (phase) {
    case UITouchPhase::Began: view->touchesBegan(touches, &event); break;
    case UITouchPhase::Moved: view->touchesMoved(touches, &event); break;
    case UITouchPhase::Ended: view->touchesEnded(touches, &event); break;
    case UITouchPhase::Cancelled: view->touchesCancelled(touches, &event); break;
    }
    return true;
}

bool UIWindow::tap(CGPoint location)
{
    if (!sendTouch(UITouchPhase::Began, location))
        return false;
    sendTouch(UITouchPhase::Ended, location);
    return true;
}

bool UIWindow::drag(const std::vector<CGPoint>& locations)
{
    if (locations.empty())
        return false;
    if (!sendTouch(UITouchPhase::Began, locations.front()))
        return false;
    for (size_t i = 1; i < locations.size(); ++i)
        sendTouch(UITouchPhase::Moved, locations[i]);
    // The last point is both the final move and the lift; a single point gives no Moved phase at
    // all.
    sendTouch(UITouchPhase::Ended, locations.back());
    return true;
}
