#include "shared/LanguageManager.h"
#include "shared/LanguageRows.h"
#include "shared/SettingsStore.h"

const LanguageManager::Table& LanguageManager::engligshLanguage()
{
    static const Table table = [] {
        Table rows(std::begin(kSharedEnglishRows), std::end(kSharedEnglishRows));
        rows.emplace("图形锁(如未设置密码，则任何图形都可解锁)", "Circle lock (If no password is set, any graphic can be unlocked");
        rows.emplace("开启App锁(没见过的App请勿加锁以免影响系统正常运行)",
            "Open the App lock (do not lock the App you have not seen before to avoid affecting the normal operation of the system)");
        rows.emplace("记忆解锁", "Memory unlock");
        rows.emplace("记忆解锁时间(单位：秒)", "Memory unlock time (unit: second)");
        rows.emplace("记忆解锁时间，解锁后多久无需解锁", "Memory unlock time, how long after unlocking no need to unlock");
        rows.emplace("输入名称搜索App", "Search Apps");
        rows.emplace("重要提醒", "Notice");
        // Save tells when the store could not be written instead of claiming success.
        rows.emplace("保存失败", "Save failed");
        // So do the settings password's set and disable when the Settings app's defaults
        // could not be written.
        rows.emplace("密码设置失败", "Failed to set password");
        rows.emplace("关闭密码失败", "Failed to disable password");
        rows.emplace("如有问题，请发送邮件至 support@quillmoor.example，并附上截图或录屏及详细描述。",
            "If you have any problem, please e-mail support@quillmoor.example with a screenshot or screen recording and a detailed description.");
        return rows;
    }();
    return table;
}

// Every text on screen goes through a lookup, and each lookup sets the language: write only
// when the file does not already hold that very number, so the file ends up the same without
// a disk write per text.
void storeLanguageType(unsigned languageType)
{
    auto wanted = static_cast<std::int64_t>(languageType);
    SettingsStore::update([wanted](PlistDictionary& store) {
        auto* current = SettingsStore::valueForKey(&store, SettingsStore::appLockLanguageKey);
        if (current && current->asInteger() && *current->asInteger() == wanted)
            return false;
        store[SettingsStore::appLockLanguageKey] = PlistValue(wanted);
        return true;
    });
}
