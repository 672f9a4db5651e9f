/*
 * Helpers shared by the settings screens: text lookup through LanguageManager, a grouped white
 * table wired to its owner, a one-button message alert, and the anchor for action sheets.
 */
#include "ScreenSupport.h"

#include "platform/ui/UIAlertController.h"
#include "shared/LanguageManager.h"

std::string localized(std::string_view chinese) { return LanguageManager::getLanguageString(chinese); }

std::shared_ptr<UITableView> makeGroupedTable(CGRect frame, UITableViewDataSource* dataSource, UITableViewDelegate* delegate)
{
    auto table = std::make_shared<UITableView>(frame, UITableViewStyle::Grouped);
    table->setBackgroundColor(UIColor::whiteColor());
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    return table;
}

void showMessageAlert(UIViewController& presenter, const std::string& title, std::optional<std::string> message)
{
    auto alert = UIAlertController::alertControllerWithTitle(title, std::move(message), UIAlertControllerStyle::Alert);
    // The button's label goes through localized too, so it follows the current language like the
    // title.
    alert->addAction(UIAlertAction::actionWithTitle(localized("好的"), UIAlertActionStyle::Cancel));
    presenter.presentViewController(alert, true);
}

void anchorActionSheet(UIAlertController& sheet, const std::shared_ptr<UIView>& anchor)
{
    auto* popover = sheet.popoverPresentationController();
    // On devices that do not present the sheet as a popover there is nothing to anchor, and
    // without an anchor view there is no point to aim at, so both cases leave the sheet unchanged.
    if (!popover || !anchor)
        return;
    popover->setSourceView(anchor);
    // The whole bounds are the source rect, so the popover points at the tapped view itself.
    popover->setSourceRect(anchor->bounds());
}
