#include "shared/LanguageManager.h"
#include "shared/LanguageRows.h"

const LanguageManager::Table& LanguageManager::engligshLanguage()
{
    static const Table table = [] {
        Table rows(std::begin(kSharedEnglishRows), std::end(kSharedEnglishRows));
        rows.emplace("点击验证指纹解锁", "Click to verify TouchID to unlock");
        rows.emplace("点击验证面容解锁", "Click to verify FaceID to unlock");
        rows.emplace("点击重试", "Tap to try again");
        return rows;
    }();
    return table;
}

// The launch gate only reads the settings store: the language lives in memory here.
void storeLanguageType(unsigned) { }
