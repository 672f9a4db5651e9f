/*
 * Builds the settings screens' one-button alerts and points action sheets at the view that was
 * tapped.
 */
#include "MessageAlert.h"

#include "platform/ui/UIAlertController.h"
#include "shared/LanguageManager.h"

void showMessageAlert(UIViewController& presenter, const std::string& title, std::optional<std::string> message)
{
    auto alert = UIAlertController::alertControllerWithTitle(title, std::move(message), UIAlertControllerStyle::Alert);
    // The button's title is looked up in the current language, unlike the title and message, which
    // the caller passes in already translated.
    alert->addAction(UIAlertAction::actionWithTitle(LanguageManager::getLanguageString("好的"), UIAlertActionStyle::Cancel));
    presenter.presentViewController(alert, true);
}

void anchorActionSheet(UIAlertController& sheet, const std::shared_ptr<UIView>& anchor)
{
    auto* popover = sheet.popoverPresentationController();
    if (!popover || !anchor)
        return;
    popover->setSourceView(anchor);
    // The popover points at the whole anchor, using its bounds in its own coordinates.
    popover->setSourceRect(anchor->bounds());
}
