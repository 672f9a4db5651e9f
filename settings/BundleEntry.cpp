// The bundle's entry: when the Settings app loads the library, the entry screen's class joins
// the runtime under the name the entry plist gives, so the Settings app can make it by name.

#include "AboutViewController.h"
#include "AppListTableViewController.h"
#include "PublicViewController.h"
#include "QMRPreferencesController.h"
#include "QuestionTableViewController.h"

__attribute__((constructor)) static void registerBundleClasses()
{
    Class viewController = objc_getClass("UIViewController");
    objc_registerClass<QMRPreferencesController>("QMRPreferencesController", objc_getClass("PSViewController"));
    objc_registerClass<QuestionTableViewController>("QuestionTableViewController", viewController);
    objc_registerClass<AppListTableViewController>("AppListTableViewController", viewController);
    objc_registerClass<AboutViewController>("AboutViewController", viewController);
    objc_registerClass<PublicViewController>("PublicViewController", viewController);
}
