#pragma once

#include "platform/ui/UIViewController.h"

// The Preferences framework's plain screen: what the Settings app shows for a bundle's entry
// when the entry names a controller class. The Settings app makes the class by its runtime
// name, so a bundle registers its entry class with this one as superclass:
//   objc_registerClass<QMRPreferencesController>("QMRPreferencesController", objc_getClass("PSViewController"));
class PSViewController : public UIViewController {
public:
    PSViewController() = default;

    // The Settings app's controller that opened this one (the list it was chosen from).
    std::shared_ptr<UIViewController> parentController() const { return m_parentController.lock(); }
    void setParentController(std::shared_ptr<UIViewController> controller) { m_parentController = controller; }

private:
    std::weak_ptr<UIViewController> m_parentController;
};
