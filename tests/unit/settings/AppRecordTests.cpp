/*
 * Checks, through tables of rows, when an AppListTableViewController::AppRecord counts as usable,
 * which name it shows, and which search queries it matches. A record is built from three strings.
 * The first is an identifier that must be non-empty. The second is preferred as the shown name,
 * and the third is used when the second is empty. Each row carries its own name, which PrintTo and
 * the name generator use so a failing row is reported by it.
 */
#include "settings/AppListTableViewController.h"

#include <gtest/gtest.h>

namespace {

using AppRecord = AppListTableViewController::AppRecord;

// One row holds the record, whether isUsable() must hold, and the exact string name() must return;
// the name is checked even for records that are not usable.
struct RecordCase {
    const char* name;
    AppRecord record;
    bool usable;
    const char* shownName;
};
void PrintTo(const RecordCase& row, std::ostream* out) { *out << row.name; }

class AppRecordUse : public ::testing::TestWithParam<RecordCase> { };

TEST_P(AppRecordUse, NeedsAnIdentifierAndAName)
{
    auto& c = GetParam();
    EXPECT_EQ(c.record.isUsable(), c.usable);
    EXPECT_EQ(c.record.name(), c.shownName);
}

// Besides the name fallback, the rows refuse an empty identifier and the three settings keys
// AllLockOn, CirclePassWord and AppLockLanguage. The keys are compared case-exactly, so alllockon
// stays usable.
INSTANTIATE_TEST_SUITE_P(AppList, AppRecordUse,
    ::testing::Values(RecordCase { "LocalizedNameShown", { "com.a", "Notes", "NotesItem" }, true, "Notes" },
        RecordCase { "ItemNameWhenNoLocalizedName", { "com.a", "", "Item" }, true, "Item" },
        RecordCase { "NoNameUnusable", { "com.a", "", "" }, false, "" },
        RecordCase { "NoIdentifierUnusable", { "", "Ghost", "Ghost" }, false, "Ghost" },
        RecordCase { "MasterSwitchKeyUnusable", { "AllLockOn", "Lock Off", "" }, false, "Lock Off" },
        RecordCase { "PatternKeyUnusable", { "CirclePassWord", "Pattern", "" }, false, "Pattern" },
        RecordCase { "LanguageKeyUnusable", { "AppLockLanguage", "Words", "" }, false, "Words" },
        RecordCase { "KeyIsCaseExact", { "alllockon", "Lower", "" }, true, "Lower" }),
    [](const auto& param) { return std::string(param.param.name); });

struct MatchCase {
    const char* name;
    AppRecord record;
    const char* query;
    bool matches;
};
void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.name; }

class AppRecordSearch : public ::testing::TestWithParam<MatchCase> { };

TEST_P(AppRecordSearch, MatchesALowerCaseSubstringOfEitherName)
{
    auto& c = GetParam();
    EXPECT_EQ(c.record.matches(c.query), c.matches);
}

// A query matches when it occurs in either name once that name is lower-cased, accented capitals
// such as É included. The queries here are already lower case. Spaces are not dropped, so itemonly
// misses Item Only.
INSTANTIATE_TEST_SUITE_P(AppList, AppRecordSearch,
    ::testing::Values(MatchCase { "CapitalsInTheNameFound", { "com.a", "Mail", "" }, "ma", true },
        MatchCase { "MiddleOfTheName", { "com.a", "Calendar", "" }, "lend", true },
        MatchCase { "ItemNameAlsoSearched", { "com.a", "Post", "Mailbox" }, "box", true },
        MatchCase { "AccentedCapitalsFound", { "com.a", "ÉCOLE", "" }, "éco", true },
        MatchCase { "NoMatch", { "com.a", "Notes", "Notes" }, "zzz", false },
        MatchCase { "SpacesAreNotIgnored", { "com.a", "Item Only", "" }, "itemonly", false }),
    [](const auto& param) { return std::string(param.param.name); });

}
