/*
 * Fills the shared information page with the bundle's logo and the support message. It keeps the
 * navigation bar visible when the page appears and again when it leaves, so the screen it returns
 * to also shows the bar.
 */
#include "AboutViewController.h"

#include "ADPrefsHelper.h"
#include "ScreenSupport.h"

#include "platform/ui/UINavigationController.h"

void AboutViewController::viewDidLoad()
{
    InformationPage::viewDidLoad();
    setTitle(localized("联系"));
    imageView()->setImage(ADPrefsHelper::imageNamed("logo.png"));
    // supportText is a key of the language table, so the label shows its text in the current
    // language.
    descLabel()->setText(localized(supportText));
}

void AboutViewController::viewWillAppear(bool animated)
{
    InformationPage::viewWillAppear(animated);
    keepNavigationBarShown(animated);
}

void AboutViewController::viewWillDisappear(bool animated)
{
    InformationPage::viewWillDisappear(animated);
    keepNavigationBarShown(animated);
}

void AboutViewController::keepNavigationBarShown(bool animated)
{
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
