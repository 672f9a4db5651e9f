#pragma once

#include <map>
#include <string>
#include <string_view>

// The languages by the number the settings store keeps ("AppLockLanguage"); any other number
// reads as Chinese.
namespace AppLockLanguage {
enum : unsigned {
    Chinese = 0,
    English = 1
};
}

// Turns the Chinese text a screen is written in into the text of the current language. The
// language is read from the settings store at every lookup, so a choice made in the settings
// bundle shows in the launch gate at its next lookup, with no notification in between.
class LanguageManager {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    static LanguageManager& shareInstanced();

    unsigned languageType() const { return m_languageType; }
    // Settings bundle: also writes "AppLockLanguage" to the settings store. Launch gate: memory only.
    void setLanguageType(unsigned languageType);

    // The deliverable's English table (its rows differ a little between the two).
    static const Table& engligshLanguage();
    // The text unchanged in Chinese; its English row in English, or "" when it has none.
    static std::string getLanguageString(std::string_view chinese);

private:
    LanguageManager() = default;
    unsigned m_languageType { AppLockLanguage::Chinese };
};

// Per deliverable: what setLanguageType: does beyond remembering the number.
void storeLanguageType(unsigned languageType);
