#pragma once

#include "platform/ui/UIViewController.h"

#include <optional>
#include <string>

// The message alert of the settings screens (showAlertVcTitle:detailMes:): a centred alert with
// the title, the message if any, and one "OK" button in cancel style that only closes it.
// Title and message arrive already in the current language.
void showMessageAlert(UIViewController& presenter, const std::string& title, std::optional<std::string> message);

class UIAlertController;
// Where an action sheet points on devices that show it as a popover: the view that was tapped.
void anchorActionSheet(UIAlertController& sheet, const std::shared_ptr<UIView>& anchor);
