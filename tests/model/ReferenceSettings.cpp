/*
 * Models the lock app's settings screens: a navigation state (list, root, options, picker), at
 * most one alert or sheet, a presented pattern or photo screen, and the store, password and
 * background flag they read and write. Each user step changes that state and ends in afterAction,
 * which keeps languageUnsure in step with whether AppLockLanguage sits in the store as an integer.
 * Steps that look texts up call lookedUp, which writes the language number back unless writes
 * fail. Store writes go through write, which leaves the store as it was while m_writesFail is set.
 * Password flows run as a chain of Password dialogs, and m_purpose decides in passwordConfirmed
 * what a confirmed text leads to.
 */
#include "tests/model/ReferenceSettings.h"

#include <algorithm>

namespace Reference {

namespace {

constexpr const char* languageKey = "AppLockLanguage";

// The rows of the English table that the settings side shows on the roads the model walks.
// "密码设置完成" and "可能未设置或者移除失败" have no row, so English shows them as no text. "保存失败", "密码设置失败" and
// "关闭密码失败" are this system's own: Save and the settings password tell the user when their
// write failed instead of claiming success.
const std::map<std::string, std::string>& englishRows()
{
    static const std::map<std::string, std::string> rows {
        { "应用锁设置", "App lock Settings" },
        { "开启应用锁", "enabel App lock" },
        { "设置密码", "Set password" },
        { "关闭密码", "Disable password" },
        { "修改语言", "Change Language" },
        { "取消", "Cancel" },
        { "确定", "Sure" },
        { "好的", "OK" },
        { "中文", "Chinese" },
        { "请输入密码", "Please enter password" },
        { "密码错误", "Password error" },
        { "设置新密码", "Set a new password" },
        { "再次输入密码", "Reenter password" },
        { "两次密码输入不一致，请重新设置", "The two passwords are inconsistent. Please reset the password" },
        { "已关闭设置密码", "Password is disabled" },
        { "请输入设置密码", "Please enter a password" },
        { "App锁", "Quillmoor" },
        { "应用锁选择", "Chose Lock Style" },
        { "开启App锁", "Enabel App Lock" },
        { "记忆解锁", "Memory unlock" },
        { "使用图形锁", "Enabel Figure Lock" },
        { "预览图形锁", "Preview" },
        { "使用指纹/面容", "Enabel Touch ID/Face ID" },
        { "保存", "Save" },
        { "保存成功", "Save Success" },
        { "保存失败", "Save failed" },
        { "密码设置失败", "Failed to set password" },
        { "关闭密码失败", "Failed to disable password" },
        { "请先设置密码", "Please set the password first" },
        { "请绘制解锁图案", "Please draw the unlock pattern" },
        { "请再绘制一次", "Please draw again" },
        { "两次绘制不一致", "Two drawing inconsistencies" },
        { "图形锁背景图", "Background image" },
        { "背景图", "Background image" },
        { "从相册选择", "Select from album" },
        { "移除背景图", "Remove background image" },
        { "移除背景失败", "Failed to remove background" },
        { "移除背景成功", "Background removed successfully" },
    };
    return rows;
}

const Value* find(const File& file, const std::string& key)
{
    if (!file)
        return nullptr;
    auto found = file->find(key);
    return found == file->end() ? nullptr : &found->second;
}

std::string lower(std::string text)
{
    // Only ASCII A to Z are folded; every other byte, including those of UTF-8 names, passes
    // through unchanged.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Switches are saved as the strings "yes" and "no", which isOn reads back.
Value yesNo(bool on) { return Value::string(on ? "yes" : "no"); }

}

Settings::Settings(std::vector<InstalledApp> registry)
    : m_registry(std::move(registry))
{
}

// English only when the language reads as exactly 1 through the leading-integer reading, so 1,
// "1", " +1x" and true all select it, while 2 or a missing key gives Chinese.
bool Settings::english() const { return moment(find(store, languageKey)) == 1; }

std::string Settings::text(const std::string& chinese) const
{
    if (!english())
        return chinese;
    auto& rows = englishRows();
    auto found = rows.find(chinese);
    // In English, a text with no row comes out empty.
    return found == rows.end() ? std::string() : found->second;
}

std::string Settings::screenTitle() const
{
    switch (m_screen) {
    case Screen::List:
        return "Settings";
    case Screen::Root:
        return m_rootTitle;
    case Screen::Options:
        return m_options.title;
    case Screen::Picker:
        return m_picker.title;
    }
    return {};
}

std::string Settings::switchTitle(Switch which) const
{
    switch (which) {
    case Switch::AllLock:
        return text("开启App锁");
    case Switch::Pattern:
        return text("使用图形锁");
    case Switch::Biometric:
        return text("使用指纹/面容");
    }
    return {};
}

bool Settings::switchOn(Switch which) const
{
    switch (which) {
    case Switch::AllLock:
        return m_options.allLock;
    case Switch::Pattern:
        return m_options.pattern;
    case Switch::Biometric:
        return m_options.biometric;
    }
    return false;
}

bool Settings::pickerSwitchOn(const std::string& name) const
{
    auto row = m_picker.rows.find(name);
    // A name not among the picker's rows is off. Otherwise the switch shows the stored entry's
    // locks reading, taken afresh from the store each time.
    return row != m_picker.rows.end() && locks(find(store, row->second));
}

// Changing the failure mode counts as an action, so languageUnsure is worked out again at once.
void Settings::setWritesFail(bool fail)
{
    m_writesFail = fail;
    afterAction();
}

// A change made outside the screens replaces the whole store, nullopt included.
void Settings::outsideStoreChange(File changed)
{
    store = std::move(changed);
    afterAction();
}

bool Settings::write(Dictionary dictionary)
{
    // A failing write returns false and leaves the store untouched.
    if (m_writesFail)
        return false;
    store = std::move(dictionary);
    return true;
}

bool Settings::languageWrittenBack() const
{
    auto* value = find(store, languageKey);
    return value && value->type == Value::Type::Integer;
}

void Settings::lookedUp()
{
    if (m_writesFail)
        return;
    // The number read (0 when the key is missing) goes back to the store as an integer.
    Dictionary written = store.value_or(Dictionary {});
    // Set directly, not through write, yet skipped too while writes fail. A missing store becomes
    // one holding only this key, and a stored "1" string becomes the integer 1.
    written[languageKey] = Value::number(moment(find(store, languageKey)));
    store = std::move(written);
    languageUnsure = false;
}

// With the integer in the store the language is sure. Without it, the language turns unsure only
// while writes work; under failing writes the earlier value stays.
void Settings::afterAction()
{
    if (languageWrittenBack())
        languageUnsure = false;
    else if (!m_writesFail)
        languageUnsure = true;
}

void Settings::message(const std::string& chinese, const std::string& detail)
{
    // Every message offers a single OK button and counts as a lookup.
    m_alert = Alert { Dialog::Message, text(chinese), detail, { text("好的") } };
    lookedUp();
}

void Settings::passwordDialog(const std::string& chinese, Purpose purpose, std::optional<std::string> expected)
{
    // Opening a password dialog clears the typed field. m_expected is what press compares the
    // field with, and nullopt never matches.
    m_alert = Alert { Dialog::Password, text(chinese), {}, { text("取消"), text("确定") } };
    m_purpose = purpose;
    m_expected = std::move(expected);
    m_field.clear();
    lookedUp();
}

void Settings::open()
{
    // Opening resets every screen's state to a fresh root, while store, password and background
    // stay as they are.
    m_alert.reset();
    m_presented = Presented::None;
    m_screen = Screen::Root;
    m_entered.clear();
    m_options = {};
    m_picker = {};
    m_rootTitle = text("App锁");
    lookedUp();
    afterAction();
}

void Settings::back()
{
    // Back leads from the root to the list and from the options or the picker to the root; on the
    // list it changes nothing.
    if (m_screen == Screen::Root)
        m_screen = Screen::List;
    else if (m_screen != Screen::List)
        m_screen = Screen::Root;
    afterAction();
}

void Settings::tapRoot(RootRow row)
{
    switch (row) {
    case RootRow::Options:
        // With a password set, each guarded row asks for it first; without one the row goes
        // straight through, and Disable only reports the password as disabled.
        if (password)
            passwordDialog("请输入密码", Purpose::GuardOptions, password);
        else
            pushOptions();
        break;
    case RootRow::Picker:
        if (password)
            passwordDialog("请输入密码", Purpose::GuardPicker, password);
        else
            pushPicker();
        break;
    case RootRow::SetPassword:
        if (password)
            passwordDialog("请输入密码", Purpose::VerifyForNew, password);
        else
            newPasswordSequence();
        break;
    case RootRow::DisablePassword:
        if (password)
            passwordDialog("请输入设置密码", Purpose::VerifyForDisable, password);
        else
            message("已关闭设置密码");
        break;
    case RootRow::Language:
        // A sheet shows its cancel action apart, at the bottom.
        m_alert = Alert { Dialog::Language, text("修改语言"), {}, { "English", text("中文"), text("取消") } };
        lookedUp();
        break;
    }
    afterAction();
}

void Settings::newPasswordSequence()
{
    m_entered.clear();
    passwordDialog("设置新密码", Purpose::NewFirst, std::nullopt);
}

void Settings::type(const std::string& typed) { m_field = typed; }

void Settings::press(const std::string& chinese)
{
    // The kind is taken before the alert goes; whatever was pressed, the alert closes, and with no
    // alert the press does nothing beyond afterAction.
    auto kind = m_alert ? m_alert->kind : Dialog::None;
    m_alert.reset();
    switch (kind) {
    case Dialog::None:
    case Dialog::Message:
        break;
    case Dialog::Language:
        // Any other label, such as Cancel, only closes the sheet. The language goes through write,
        // so under failing writes it stays, and lookedUp then returns early as well.
        if (chinese == "English" || chinese == "中文") {
            Dictionary written = store.value_or(Dictionary {});
            written[languageKey] = Value::number(chinese == "English" ? 1 : 0);
            write(std::move(written));
            // The table reloads and looks its texts up again, in the language of the file.
            lookedUp();
        }
        break;
    case Dialog::Background:
        if (chinese == "从相册选择") {
            m_presented = Presented::ImagePicker;
        } else if (chinese == "移除背景图") {
            // The message depends on whether a background was there; either way background ends
            // false, whether or not writes fail.
            if (background)
                message("移除背景成功");
            else
                message("移除背景失败", text("可能未设置或者移除失败"));
            background = false;
        }
        break;
    case Dialog::Password:
        if (chinese == "取消") {
            m_entered.clear();
            break;
        }
        // Every confirmed entry is appended, so m_entered.front() is the first text of the current
        // sequence; newPasswordSequence and Cancel clear the list.
        m_entered.push_back(m_field);
        passwordConfirmed(m_expected && *m_expected == m_field);
        break;
    }
    afterAction();
}

void Settings::passwordConfirmed(bool match)
{
    switch (m_purpose) {
    case Purpose::None:
        return;
    case Purpose::GuardOptions:
        return match ? pushOptions() : message("密码错误");
    case Purpose::GuardPicker:
        return match ? pushPicker() : message("密码错误");
    case Purpose::VerifyForNew:
        return match ? newPasswordSequence() : message("密码错误");
    case Purpose::NewFirst:
        // No expected text: whatever was confirmed becomes the reference of the re-entry.
        return passwordDialog("再次输入密码", Purpose::NewSecond, m_entered.front());
    case Purpose::NewSecond:
        // Example: a first entry of "12" and a re-entry of "13" give the mismatch message with
        // "12" as its detail, and the password stays as it was.
        if (!match)
            return message("两次密码输入不一致，请重新设置", m_entered.front());
        // A password that was not stored is not claimed as set, nor one still stored as removed.
        if (m_writesFail)
            return message("密码设置失败");
        password = m_entered.front();
        return message("密码设置完成");
    case Purpose::VerifyForDisable:
        if (!match)
            return message("密码错误");
        if (m_writesFail)
            return message("关闭密码失败");
        password.reset();
        return message("已关闭设置密码");
    }
}

void Settings::pushOptions()
{
    m_screen = Screen::Options;
    m_options = {};
    m_options.title = text("应用锁选择");
    // The cells turn a switch on for a stored "yes" and never turn one off.
    m_options.allLock = isOn(find(store, "AllLockOn"));
    m_options.pattern = isOn(find(store, "CirclePassWordOn"));
    m_options.biometric = isOn(find(store, "FaceIDOn"));
    // SaveLockTime shows as its text for a string and in decimal for an integer; any other type
    // leaves the field empty.
    if (auto* time = find(store, "SaveLockTime")) {
        if (time->type == Value::Type::String)
            m_options.memoryTime = time->text;
        else if (time->type == Value::Type::Integer)
            m_options.memoryTime = std::to_string(time->integer);
    }
    lookedUp();
}

void Settings::toggle(Switch which)
{
    switch (which) {
    case Switch::AllLock:
        m_options.allLock = !m_options.allLock;
        break;
    case Switch::Pattern:
        m_options.pattern = !m_options.pattern;
        // Without a stored CirclePassWord or a pending drawing, the pattern switch ends off and
        // the prompt shows, whichever way it was flipped. Otherwise biometric goes off.
        if (!find(store, "CirclePassWord") && !m_options.pending) {
            m_options.pattern = false;
            message("请先设置密码");
        } else {
            m_options.biometric = false;
        }
        break;
    case Switch::Biometric:
        m_options.biometric = !m_options.biometric;
        // Flipping biometric always turns the pattern off, so after either toggle at most one of
        // the two is on.
        m_options.pattern = false;
        break;
    }
    afterAction();
}

void Settings::setMemoryTime(const std::string& typed)
{
    m_options.memoryTime = typed;
    afterAction();
}

void Settings::save()
{
    Dictionary saved = store.value_or(Dictionary {});
    // The memory time is always saved as text, and a pending drawing becomes the stored pattern.
    // The log counter grows with every attempt, the notification counter only with a successful
    // write.
    saved["SaveLockTime"] = Value::string(m_options.memoryTime);
    if (m_options.pending)
        saved["CirclePassWord"] = Value::string(*m_options.pending);
    saved["CirclePassWordOn"] = yesNo(m_options.pattern);
    saved["FaceIDOn"] = yesNo(m_options.biometric);
    saved["AllLockOn"] = yesNo(m_options.allLock);
    ++saveLogLines;
    if (write(std::move(saved))) {
        ++notifications;
        message("保存成功");
    } else {
        message("保存失败");
    }
    afterAction();
}

void Settings::openSetPattern()
{
    m_presented = Presented::SetPattern;
    m_notice = text("请绘制解锁图案");
    lookedUp();
    afterAction();
}

void Settings::openPreview()
{
    m_presented = Presented::Preview;
    m_notice = text("请绘制解锁图案");
    lookedUp();
    afterAction();
}

void Settings::openBackgroundSheet()
{
    // A sheet shows its cancel action apart, at the bottom.
    m_alert = Alert { Dialog::Background, text("背景图"), {}, { text("从相册选择"), text("移除背景图"), text("取消") } };
    lookedUp();
    afterAction();
}

void Settings::pickPhoto()
{
    // Written at once; a failed write leaves whatever picture was there.
    if (!m_writesFail)
        background = true;
    m_presented = Presented::None;
    afterAction();
}

void Settings::cancelPhoto()
{
    m_presented = Presented::None;
    afterAction();
}

void Settings::draw(const std::string& pattern)
{
    // In preview, any drawing closes the screen. During setup the first drawing becomes pending;
    // an equal second closes the screen and keeps it pending for Save, and an unequal one drops it
    // so drawing starts over.
    if (m_presented == Presented::Preview) {
        m_presented = Presented::None;
    } else if (!m_options.pending) {
        m_options.pending = pattern;
        m_notice = text("请再绘制一次");
        lookedUp();
    } else if (*m_options.pending == pattern) {
        m_presented = Presented::None;
    } else {
        m_options.pending.reset();
        m_notice = text("两次绘制不一致");
        lookedUp();
    }
    afterAction();
}

void Settings::cancelPattern()
{
    // Cancelling setup drops the pending drawing; cancelling a preview keeps it.
    if (m_presented == Presented::SetPattern)
        m_options.pending.reset();
    m_presented = Presented::None;
    afterAction();
}

std::map<std::string, std::string> Settings::rowsMatching(const std::string& query) const
{
    std::map<std::string, std::string> rows;
    for (auto& app : m_registry) {
        // The row takes the localized name, or the item name when that is empty; apps with no
        // bundle identifier or no name get no row. The query must already be lowercase; it matches
        // as a substring of either lowercased name, and an empty query matches every named app.
        const std::string& name = app.localizedName.empty() ? app.itemName : app.localizedName;
        if (app.bundleIdentifier.empty() || name.empty())
            continue;
        bool matches = (!app.localizedName.empty() && lower(app.localizedName).find(query) != std::string::npos)
            || (!app.itemName.empty() && lower(app.itemName).find(query) != std::string::npos);
        // Two apps of one name share a row; the one listed last names it.
        if (matches)
            rows[name] = app.bundleIdentifier;
    }
    return rows;
}

void Settings::pushPicker()
{
    m_screen = Screen::Picker;
    m_picker = {};
    m_picker.title = text("开启应用锁");
    m_picker.rows = rowsMatching("");
    lookedUp();
}

void Settings::togglePickerRow(const std::string& name)
{
    Dictionary written = store.value_or(Dictionary {});
    // at throws for a name not among the rows. The new value is the opposite of the stored entry's
    // locks reading, saved as a boolean.
    written[m_picker.rows.at(name)] = Value::boolean(!pickerSwitchOn(name));
    // A switch whose write failed goes back, so the screen keeps showing the file.
    write(std::move(written));
    afterAction();
}

void Settings::searchText(const std::string& typed)
{
    m_picker.editing = true;
    // Typing marks the search as editing. Only clearing the text reloads every row; other typing
    // leaves the rows alone until search runs.
    if (typed != m_picker.searchText) {
        m_picker.searchText = typed;
        if (typed.empty()) {
            m_picker.rows = rowsMatching("");
            lookedUp();
        }
    }
    afterAction();
}

void Settings::search(const std::string& typed)
{
    searchText(typed);
    std::string query = lower(typed);
    // An empty search stops after searchText, without filtering.
    if (query.empty())
        return;
    m_picker.rows = rowsMatching(query);
    lookedUp();
    afterAction();
}

void Settings::searchCancel()
{
    // Cancel leaves the search text and the rows as they were.
    m_picker.editing = false;
    afterAction();
}

}
