#pragma once

#include "platform/preferences/PSViewController.h"
#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The bundle's entry screen in the Settings app: the lock options and the app picker behind
// the settings password, the password itself, the information pages and the language.
class QMRPreferencesController : public PSViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    // The settings password lives in the Settings app's own defaults, apart from the store.
    static constexpr const char* passwordKey = "darizoder_SetPassWord";
    // The maker's site behind the last row of "Follow the author".
    static constexpr const char* websiteAddress = "https://quillmoor.example";

    void viewDidLoad() override;

    std::shared_ptr<UITableView> tableView();
    // The texts confirmed in the password dialogs of the current sequence, in order.
    std::vector<std::string>& pwArray() { return m_pwArray; }

    long numberOfSectionsInTableView(UITableView*) override;
    long numberOfRowsInSection(UITableView*, long section) override;
    std::optional<std::string> titleForHeaderInSection(UITableView*, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override;
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath) override;

    // The message alert.
    void showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes);
    // The password dialog: completeBlock hears whether the confirmed text equals shoudleSureString
    // (never, when there is none); Cancel empties pwArray and calls nothing.
    void showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes, std::optional<std::string> shoudleSureString,
        std::function<void(bool)> completeBlock);

private:
    static std::optional<std::string> storedPassword();
    // Runs the action at once when no password is set, else after the guard dialog matched.
    void afterPasswordCheck(const std::string& dialogTitle, std::function<void()> action);
    void pushGuarded(std::shared_ptr<UIViewController>);
    void setPassword();
    void runNewPasswordSequence();
    void disablePassword();
    void chooseLanguage(NSIndexPath);
    void push(std::shared_ptr<UIViewController>);

    std::shared_ptr<UITableView> m_tableView;
    std::vector<std::string> m_pwArray;
};
