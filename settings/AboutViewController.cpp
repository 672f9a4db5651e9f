#include "AboutViewController.h"

#include "ADPrefsHelper.h"

#include "platform/ui/UINavigationController.h"
#include "shared/LanguageManager.h"

void AboutViewController::viewDidLoad()
{
    InformationPage::viewDidLoad();
    setTitle(LanguageManager::getLanguageString("联系"));
    imageView()->setImage(ADPrefsHelper::imageNamed("logo.png"));
    descLabel()->setText(LanguageManager::getLanguageString(supportText));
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
