#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class UIAlertControllerStyle {
    ActionSheet,
    Alert
};
enum class UIAlertActionStyle {
    Default,
    Cancel,
    Destructive
};

class UIAlertAction : public NSObject {
public:
    using Handler = std::function<void(UIAlertAction*)>;

    // actionWithTitle:style:handler:
    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle, Handler = {});
    UIAlertAction(std::string title, UIAlertActionStyle, Handler);

    const std::string& title() const { return m_title; }
    UIAlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const Handler& handler() const { return m_handler; }

private:
    std::string m_title;
    Handler m_handler;
    UIAlertActionStyle m_style;
    bool m_enabled { true };
};

// Where an action sheet points when it shows as a popover (on large screens). Phones show
// sheets at the bottom and only keep the anchor.
class UIPopoverPresentationController {
public:
    std::shared_ptr<UIView> sourceView() const { return m_sourceView.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& view) { m_sourceView = view; }
    CGRect sourceRect() const { return m_sourceRect; }
    void setSourceRect(CGRect rect) { m_sourceRect = rect; }

private:
    std::weak_ptr<UIView> m_sourceView;
    CGRect m_sourceRect;
};

// An alert (a box in the middle of the screen) or an action sheet (at the bottom), presented
// modally over a dimmed screen. Buttons show as UIKit lays them out: an alert with two actions
// puts them side by side with the cancel action on the left, otherwise they stack with the
// cancel action last; a sheet shows its cancel action apart, at the bottom. A button press
// closes the alert, then runs the action's handler.
class UIAlertController : public UIViewController {
public:
    // alertControllerWithTitle:message:preferredStyle:; no title or message: std::nullopt.
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle);
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle);

    const std::optional<std::string>& alertTitle() const { return m_alertTitle; }
    void setAlertTitle(std::optional<std::string>);
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string>);
    UIAlertControllerStyle preferredStyle() const { return m_style; }

    // In the order they were added. A second cancel action is refused (UIKit throws).
    void addAction(std::shared_ptr<UIAlertAction>);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return m_actions; }
    // The actions in the order their buttons show: left to right, then top to bottom.
    std::vector<std::shared_ptr<UIAlertAction>> actionsInDisplayOrder() const;

    // Alerts only (UIKit throws for a sheet; here it is refused).
    void addTextFieldWithConfigurationHandler(std::function<void(UITextField*)> configurationHandler = {});
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return m_textFields; }

    // Action sheets only; nullptr for an alert.
    UIPopoverPresentationController* popoverPresentationController();

    // The button showing an action, once the view is loaded.
    std::shared_ptr<UIButton> buttonForAction(const UIAlertAction*);
    // The box that holds title, message, fields and buttons (the sheet's upper group).
    std::shared_ptr<UIView> contentView();

    // What pressing the action's button does: closes the alert, then runs the handler.
    void performAction(const std::shared_ptr<UIAlertAction>&);

    void loadView() override;
    void viewWillAppear(bool) override;

private:
    // Lays out the alert or the sheet afresh, one button per action.
    void buildContent();
    void buildAlert();
    void buildActionSheet();
    std::shared_ptr<UIButton> makeButton(const std::shared_ptr<UIAlertAction>&, CGRect frame, double fontSize);

    std::optional<std::string> m_alertTitle;
    std::optional<std::string> m_message;
    UIAlertControllerStyle m_style;
    std::vector<std::shared_ptr<UIAlertAction>> m_actions;
    std::vector<std::shared_ptr<UITextField>> m_textFields;
    std::vector<std::pair<const UIAlertAction*, std::shared_ptr<UIButton>>> m_buttons;
    std::shared_ptr<UIView> m_box;
    std::shared_ptr<UIView> m_cancelBox;
    UIPopoverPresentationController m_popover;
    bool m_performing { false };
};
