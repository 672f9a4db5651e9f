/*
 * Builds the bundle's root settings table in five sections and routes each tap. The lock options
 * and the app picker are pushed only after afterPasswordCheck has matched any stored settings
 * password, while the password rows run dialog sequences through the four-argument
 * showAlertVcTitle. Each text confirmed in a password dialog is appended to m_pwArray, which the
 * new-password sequence clears first and then reads from its front as the reference for the repeat
 * entry. The password is kept in the standard user defaults under passwordKey, and after each
 * change the result of synchronize picks the success or failure message. Table callbacks and alert
 * handlers run inside guarded or guardedOr with a label, and the handlers hold the controller
 * weakly.
 */
#include "QMRPreferencesController.h"

#include "AboutViewController.h"
#include "AppListTableViewController.h"
#include "PublicViewController.h"
#include "QuestionTableViewController.h"
#include "ScreenSupport.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "shared/ProtectedCallback.h"
#include "shared/LanguageManager.h"

namespace {

// The root table's sections, top to bottom, and the rows of those that hold more than one.
namespace Section {
// The order sets each section's index, and count sizes the rows table in numberOfRowsInSection, so
// a new section needs an entry there, a header case and a cell case.
enum : long {
    LockOptions,
    AppPicker,
    SettingsPassword,
    Information,
    Language,
    count
};
}
namespace PasswordRow {
// Any row other than Set is treated as Disable by both the cell and the tap handlers.
enum : long {
    Set,
    Disable,
    count
};
}
namespace InformationRow {
// An Information row that is neither Contact, PublicAccount nor SocialAccount opens websiteAddress
// on tap.
enum : long {
    Contact,
    PublicAccount,
    SocialAccount,
    Website,
    count
};
}

// The maker's accounts and site (rows of "Follow the author" after the contact page); names,
// not table texts.
constexpr const char* publicAccountRow = "微信公众号：Quillmoor";
constexpr const char* socialAccountRow = "微博：@Quillmoor";
constexpr const char* websiteRow = "quillmoor.example";

}

void QMRPreferencesController::viewDidLoad()
{
    PSViewController::viewDidLoad();
    setTitle(localized("App锁"));
    // Empties m_pwArray so that no text from an earlier sequence is taken as a reference.
    m_pwArray.clear();
    view()->addSubview(tableView());
}

std::shared_ptr<UITableView> QMRPreferencesController::tableView()
{
    // Created on first use with the controller as data source and delegate, sized to the view's
    // bounds at that moment; the call in viewDidLoad is what adds it to the view.
    if (!m_tableView) {
        m_tableView = makeGroupedTable(view()->bounds(), this, this);
    }
    return m_tableView;
}

long QMRPreferencesController::numberOfSectionsInTableView(UITableView*) { return Section::count; }

long QMRPreferencesController::numberOfRowsInSection(UITableView*, long section)
{
    // Counts come from the rows table, e.g. section 2 yields PasswordRow::count, 2; a section
    // outside 0 to 4 yields 0, as does any exception caught by guardedOr.
    return guardedOr<long>(0, "the rows of the root screen", [&]() -> long {
        static constexpr long rows[Section::count] = { 1, 1, PasswordRow::count, InformationRow::count, 1 };
        return section >= 0 && section < Section::count ? rows[section] : 0;
    });
}

std::optional<std::string> QMRPreferencesController::titleForHeaderInSection(UITableView*, long section)
{
    return guardedOr<std::optional<std::string>>(std::nullopt, "a header of the root screen", [&]() -> std::optional<std::string> {
        // Sections outside the enum get no header.
        switch (section) {
        case Section::LockOptions: return localized("应用锁设置");
        case Section::AppPicker: return localized("设置开启应用锁的应用");
        case Section::SettingsPassword: return localized("该应用密码设置(防止别人修改)");
        case Section::Information: return localized("关注作者");
        case Section::Language: return localized("修改语言");
        }
        return std::nullopt;
    });
}

std::shared_ptr<UITableViewCell> QMRPreferencesController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath)
{
    return guardedOr<std::shared_ptr<UITableViewCell>>(nullptr, "a row of the root screen", [&]() -> std::shared_ptr<UITableViewCell> {
        // A new cell is made on every call, and texts are localized at that time, so reloadData
        // after a language change redraws them.
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "cell");
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        std::string title;
        switch (indexPath.section) {
        case Section::LockOptions: title = localized("应用锁设置"); break;
        case Section::AppPicker: title = localized("开启应用锁"); break;
        case Section::SettingsPassword: title = indexPath.row == PasswordRow::Set ? localized("设置密码") : localized("关闭密码"); break;
        case Section::Information: {
            // Only the Contact text goes through localized; the account and site names appear as
            // they stand in every language.
            const std::string rows[InformationRow::count] = { localized("联系作者"), publicAccountRow, socialAccountRow, websiteRow };
            title = indexPath.row >= 0 && indexPath.row < InformationRow::count ? rows[indexPath.row] : std::string();
            break;
        }
        case Section::Language: title = localized("修改语言"); break;
        }
        cell->textLabel()->setText(title);
        return cell;
    });
}

void QMRPreferencesController::didSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath)
{
    guarded("a tap on the root screen", [&] {
        switch (indexPath.section) {
        // Both screens go through pushGuarded, so they open at once without a stored password and
        // only after a matching entry with one; the information and language rows are never
        // guarded.
        case Section::LockOptions: pushGuarded(std::make_shared<QuestionTableViewController>()); return;
        case Section::AppPicker: pushGuarded(std::make_shared<AppListTableViewController>()); return;
        case Section::SettingsPassword:
            if (indexPath.row == PasswordRow::Set)
                setPassword();
            else
                disablePassword();
            return;
        case Section::Information:
            if (indexPath.row == InformationRow::Contact) {
                push(std::make_shared<AboutViewController>());
            } else if (indexPath.row == InformationRow::PublicAccount || indexPath.row == InformationRow::SocialAccount) {
                auto page = std::make_shared<PublicViewController>();
                page->setIsPublic(indexPath.row == InformationRow::PublicAccount);
                push(page);
            } else {
                // The remaining Information row, Website, hands websiteAddress to the system to
                // open.
                UIApplication::sharedApplication().openURL(websiteAddress);
            }
            return;
        case Section::Language: chooseLanguage(indexPath); return;
        }
    });
}

void QMRPreferencesController::showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes)
{
    showMessageAlert(*this, title, std::move(detailMes));
}

void QMRPreferencesController::showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes,
    std::optional<std::string> shoudleSureString, std::function<void(bool)> completeBlock)
{
    auto alert = UIAlertController::alertControllerWithTitle(title, std::move(detailMes), UIAlertControllerStyle::Alert);
    // The entry is masked and typed on the phone pad.
    alert->addTextFieldWithConfigurationHandler([](UITextField* field) {
        field->setSecureTextEntry(true);
        field->setKeyboardType(UIKeyboardType::PhonePad);
    });
    auto weakSelf = weakOf(this);
    alert->addAction(UIAlertAction::actionWithTitle(localized("取消"), UIAlertActionStyle::Cancel, [weakSelf](UIAlertAction*) {
        guarded("the password's Cancel", [&] {
            if (auto self = weakSelf.lock())
                self->m_pwArray.clear();
        });
    }));
    // The alert is held weakly inside its own action, since the alert keeps its actions and a
    // strong capture would keep it alive through its own handler.
    std::weak_ptr<UIAlertController> weakAlert = alert;
    alert->addAction(UIAlertAction::actionWithTitle(localized("确定"), UIAlertActionStyle::Default,
        [weakSelf, weakAlert, shoudleSureString, completeBlock](UIAlertAction*) {
            guarded("the typed password", [&] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                std::string typed;
                if (auto dialog = weakAlert.lock(); dialog && !dialog->textFields().empty())
                    typed = dialog->textFields().front()->text();
                // The typed text is appended even when it is empty or when there is nothing to
                // compare, which is what runNewPasswordSequence reads back.
                self->m_pwArray.push_back(typed);
                // With no reference, matches is false, e.g. the new-password dialog reports false
                // whatever is typed.
                bool matches = shoudleSureString && typed == *shoudleSureString;
                if (completeBlock)
                    completeBlock(matches);
            });
        }));
    presentViewController(alert, true);
}

std::optional<std::string> QMRPreferencesController::storedPassword()
{
    return NSUserDefaults::standardUserDefaults().stringForKey(passwordKey);
}

void QMRPreferencesController::afterPasswordCheck(const std::string& dialogTitle, std::function<void()> action)
{
    auto password = storedPassword();
    // Without a stored password the action runs at once; Cancel on the guard dialog calls nothing,
    // so the action is dropped.
    if (!password) {
        action();
        return;
    }
    auto weakSelf = weakOf(this);
    // The stored password is the reference, so a wrong entry shows the error alert and the action
    // never runs; the user must tap the row again.
    showAlertVcTitle(dialogTitle, std::nullopt, password, [weakSelf, action](bool matches) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (matches)
            action();
        else
            self->showAlertVcTitle(localized("密码错误"), std::nullopt);
    });
}

void QMRPreferencesController::pushGuarded(std::shared_ptr<UIViewController> screen)
{
    auto weakSelf = weakOf(this);
    afterPasswordCheck(localized("请输入密码"), [weakSelf, screen] {
        if (auto self = weakSelf.lock())
            self->push(screen);
    });
}

void QMRPreferencesController::setPassword()
{
    auto weakSelf = weakOf(this);
    // Changing an existing password first requires the current one, through afterPasswordCheck.
    afterPasswordCheck(localized("请输入密码"), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->runNewPasswordSequence();
    });
}

void QMRPreferencesController::runNewPasswordSequence()
{
    // The guard dialog in setPassword has just appended its text to m_pwArray, so the list is
    // emptied first; otherwise the old password would become the front and the reference.
    m_pwArray.clear();
    auto weakSelf = weakOf(this);
    // Whatever the first dialog confirms becomes the reference; its comparison result is moot.
    showAlertVcTitle(localized("设置新密码"), std::nullopt, std::nullopt, [weakSelf](bool) {
        auto self = weakSelf.lock();
        if (!self || self->m_pwArray.empty())
            return;
        // The first entry is the front of m_pwArray and the reference for the repeat, e.g. typing
        // 1234 and then 1243 reports false and shows the mismatch alert with 1234.
        self->showAlertVcTitle(localized("再次输入密码"), std::nullopt, self->m_pwArray.front(), [weakSelf](bool matches) {
            auto strong = weakSelf.lock();
            if (!strong || strong->m_pwArray.empty())
                return;
            std::string first = strong->m_pwArray.front();
            if (!matches) {
                // The first entry is shown in clear so the user sees what they typed.
                strong->showAlertVcTitle(localized("两次密码输入不一致，请重新设置"), first);
                return;
            }
            auto& defaults = NSUserDefaults::standardUserDefaults();
            // Stored as a plain string under passwordKey, the same key that storedPassword reads.
            defaults.setObject(PlistValue(first), passwordKey);
            // A password the user believes guards the screens must really be stored.
            strong->showAlertVcTitle(localized(defaults.synchronize() ? "密码设置完成" : "密码设置失败"), std::nullopt);
        });
    });
}

void QMRPreferencesController::disablePassword()
{
    // With nothing stored there is nothing to check, and the user sees the same message as after a
    // removal.
    if (!storedPassword()) {
        showAlertVcTitle(localized("已关闭设置密码"), std::nullopt);
        return;
    }
    auto weakSelf = weakOf(this);
    afterPasswordCheck(localized("请输入设置密码"), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto& defaults = NSUserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(passwordKey);
        // The password still guards the screens when its removal was not saved.
        self->showAlertVcTitle(localized(defaults.synchronize() ? "已关闭设置密码" : "关闭密码失败"), std::nullopt);
    });
}

void QMRPreferencesController::chooseLanguage(NSIndexPath indexPath)
{
    auto sheet = UIAlertController::alertControllerWithTitle(localized("修改语言"), std::nullopt, UIAlertControllerStyle::ActionSheet);
    // The sheet is anchored to the tapped row's cell.
    anchorActionSheet(*sheet, tableView()->cellForRowAtIndexPath(indexPath));
    auto weakSelf = weakOf(this);
    // Builds one handler per language; the language is set even when the controller is gone, and
    // only the reload needs the controller, to redraw headers and rows in the new language.
    auto choose = [weakSelf](unsigned language) {
        return [weakSelf, language](UIAlertAction*) {
            guarded("the language choice", [&] {
                LanguageManager::shareInstanced().setLanguageType(language);
                if (auto self = weakSelf.lock())
                    self->tableView()->reloadData();
            });
        };
    };
    // Cancel has no handler and changes nothing.
    sheet->addAction(UIAlertAction::actionWithTitle(localized("取消"), UIAlertActionStyle::Cancel));
    sheet->addAction(UIAlertAction::actionWithTitle("English", UIAlertActionStyle::Default, choose(AppLockLanguage::English)));
    sheet->addAction(UIAlertAction::actionWithTitle(localized("中文"), UIAlertActionStyle::Default, choose(AppLockLanguage::Chinese)));
    presentViewController(sheet, true);
}

void QMRPreferencesController::push(std::shared_ptr<UIViewController> screen)
{
    // Without a navigation controller the screen is dropped and nothing is shown.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
