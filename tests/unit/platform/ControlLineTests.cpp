/*
 * Checks ControlLine, the word and number format of driver lines. split separates words on spaces,
 * tabs and carriage returns, groups text in double quotes, and lets a quote join onto text next to
 * it. It unescapes only a backslash before a quote or another backslash, and starts a comment at a
 * # that begins a word outside quotes; an open quote yields an error and no words. join and quote
 * write lines that split reads back unchanged, while number, integer, numbers, size and format
 * read and write numeric arguments under strict decimal rules.
 */
#include "hosts/common/ControlLine.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> words;
    // An empty error means the line was read.
    const char* error { "" };
};
void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

class ControlLineSplit : public testing::TestWithParam<SplitCase> { };

TEST_P(ControlLineSplit, ReadsTheWords)
{
    auto& row = GetParam();
    auto result = ControlLine::split(row.line);
    EXPECT_EQ(result.error, row.error);
    EXPECT_EQ(result.words, row.words);
}

// The row names become test names, so each is written with underscores.
INSTANTIATE_TEST_SUITE_P(Table, ControlLineSplit,
    testing::Values(
        SplitCase { "blank", "   \t ", {} },
        SplitCase { "spaces_and_tabs_separate", "  store\tput  A string yes \r", { "store", "put", "A", "string", "yes" } },
        SplitCase { "quotes_group_spaces", R"(tap "Save all")", { "tap", "Save all" } },
        SplitCase { "empty_quotes_are_a_word", R"(apps add B "" "")", { "apps", "add", "B", "", "" } },
        SplitCase { "escaped_quote_and_backslash", R"(text "say \"hi\" \\ there")", { "text", R"(say "hi" \ there)" } },
        SplitCase { "other_backslashes_stay", R"(path "C:\dir\n")", { "path", R"(C:\dir\n)" } },
        SplitCase { "quote_joins_adjacent_text", R"(ab"c d"e)", { "abc de" } },
        SplitCase { "whole_line_comment", "# a comment \"with a quote", {} },
        SplitCase { "trailing_comment", "clock advance 29 # half a minute", { "clock", "advance", "29" } },
        SplitCase { "hash_inside_a_word_is_text", "log expect a#b", { "log", "expect", "a#b" } },
        SplitCase { "hash_inside_quotes_is_text", R"(expect text "# 1")", { "expect", "text", "# 1" } },
        SplitCase { "cjk_text", R"(expect text "密码错误")", { "expect", "text", "密码错误" } },
        SplitCase { "unterminated_quote", R"(tap "Save)", {}, "unterminated quote" },
        SplitCase { "escaped_closing_quote_leaves_it_open", R"(tap "Save\")", {}, "unterminated quote" }),
    [](auto& testCase) { return std::string(testCase.param.name); });

TEST(ControlLine, QuoteReadsBackUnchanged)
{
    // These words cover each case that quote must wrap or escape: empty, spaces, quotes,
    // backslashes, a leading #, a tab and non-ASCII text.
    std::vector<std::string> words { "plain", "", "two words", "say \"hi\"", "back\\slash", "#hash", "tab\there", "密码" };
    auto line = ControlLine::join(words);
    EXPECT_EQ(ControlLine::split(line).words, words) << line;
    EXPECT_EQ(ControlLine::quote("plain"), "plain");
}

TEST(ControlLine, NumbersAreDecimalOnly)
{
    EXPECT_EQ(ControlLine::number("29"), 29);
    EXPECT_EQ(ControlLine::number("-0.25"), -0.25);
    EXPECT_EQ(ControlLine::number(".5"), 0.5);
    // Only an optional minus, digits, and an optional dot followed by digits are accepted: no
    // exponent, hex, plus sign, trailing dot or surrounding space.
    for (const char* bad : { "", "-", "1.", "1e3", "inf", "nan", "0x10", "+1", "12a", " 1" })
        EXPECT_FALSE(ControlLine::number(bad)) << bad;

    EXPECT_EQ(ControlLine::integer("-5"), -5);
    // 9223372036854775808 is 2^63, one past the top of a 64-bit integer, so it is refused rather
    // than clamped.
    for (const char* bad : { "", "-", "1.5", "+1", "9223372036854775808" })
        EXPECT_FALSE(ControlLine::integer(bad)) << bad;
}

TEST(ControlLine, NumberListsAndSizes)
{
    EXPECT_EQ(ControlLine::numbers("10,20.5", 2), (std::vector<double> { 10, 20.5 }));
    EXPECT_EQ(ControlLine::numbers("44,0,34,0", 4), (std::vector<double> { 44, 0, 34, 0 }));
    // The count must match exactly, and every field must be a number.
    for (const char* bad : { "10", "10,20,30", "10,", ",10", "10,,20", "a,b" })
        EXPECT_FALSE(ControlLine::numbers(bad, 2)) << bad;

    EXPECT_EQ(ControlLine::size("375x812"), std::make_pair(375.0, 812.0));
    // Both sides must be positive numbers joined by a lower-case x.
    for (const char* bad : { "375", "0x812", "375x", "x812", "375X812", "-1x5" })
        EXPECT_FALSE(ControlLine::size(bad)) << bad;
}

TEST(ControlLine, FormatIsShortestFixed)
{
    EXPECT_EQ(ControlLine::format(1767225600), "1767225600");
    EXPECT_EQ(ControlLine::format(1767225600.5), "1767225600.5");
    // format writes the shortest digits that read back as the same double, with no exponent. 0.1 +
    // 0.2 is not exactly 0.3, so all seventeen digits show.
    EXPECT_EQ(ControlLine::format(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ControlLine::format(375), "375");
}

}
