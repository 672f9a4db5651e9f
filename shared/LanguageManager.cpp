#include "shared/LanguageManager.h"

#include "shared/SettingsStore.h"

#include <cstdint>
#include <exception>
#include <limits>

LanguageManager& LanguageManager::shareInstanced()
{
    static LanguageManager instance;
    return instance;
}

void LanguageManager::setLanguageType(unsigned languageType)
{
    m_languageType = languageType;
    storeLanguageType(languageType);
}

std::string LanguageManager::getLanguageString(std::string_view chinese)
{
    auto& manager = shareInstanced();
    // A store that cannot be read, even for want of memory, reads as Chinese, as a missing one.
    std::shared_ptr<const PlistDictionary> store;
    try {
        store = SettingsStore::load();
    } catch (const std::exception&) {
    }
    // The number is stored as an unsigned 32-bit integer; what cannot be one reads as Chinese.
    std::int64_t stored = SettingsStore::leadingInteger64(SettingsStore::valueForKey(store.get(), SettingsStore::appLockLanguageKey));
    unsigned language = stored >= 0 && stored <= std::numeric_limits<std::uint32_t>::max() ? static_cast<unsigned>(stored) : AppLockLanguage::Chinese;
    manager.setLanguageType(language);
    if (manager.languageType() != AppLockLanguage::English)
        return std::string(chinese);
    auto& table = engligshLanguage();
    auto it = table.find(chinese);
    return it == table.end() ? std::string() : it->second;
}
