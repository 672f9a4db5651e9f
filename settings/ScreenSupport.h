#pragma once

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UIAlertController;

// What the settings screens share.

// A screen held weakly by the callbacks it hands out, so that they never keep it alive.
template <class Controller> std::weak_ptr<Controller> weakOf(Controller* controller)
{
    return std::static_pointer_cast<Controller>(controller->sharedFromThis());
}

// A text of a screen in the current language (the Chinese text is the key).
std::string localized(std::string_view chinese);

// The screens' grouped white table, answering to its owner.
std::shared_ptr<UITableView> makeGroupedTable(CGRect frame, UITableViewDataSource*, UITableViewDelegate*);

// The message alert (showAlertVcTitle:detailMes:): a centred alert with the title, the message
// if any, and one "OK" button in cancel style that only closes it. Title and message arrive
// already in the current language.
void showMessageAlert(UIViewController& presenter, const std::string& title, std::optional<std::string> message);

// Where an action sheet points on devices that show it as a popover: the view that was tapped.
void anchorActionSheet(UIAlertController& sheet, const std::shared_ptr<UIView>& anchor);
