/*
 * Checks, one table row per kind of value, that PropertyList::description prints a PlistValue as
 * one line of old-style property list text. Each row's name becomes its test name, through PrintTo
 * and the naming lambda.
 */
#include "platform/foundation/PlistDescription.h"

#include <gtest/gtest.h>

namespace {

// One row: the test name, the value to print, and the exact text expected.
struct DescriptionCase {
    const char* name;
    PlistValue value;
    const char* expected;
};
void PrintTo(const DescriptionCase& row, std::ostream* out) { *out << row.name; }

class PlistDescription : public ::testing::TestWithParam<DescriptionCase> { };

TEST_P(PlistDescription, PrintsTheOldStyleTextOnOneLine)
{
    EXPECT_EQ(PropertyList::description(GetParam().value), GetParam().expected);
}

// Plain words print bare. Empty text, and text with spaces, quotes, newlines or non-ASCII letters,
// is quoted with backslash escapes. Dictionary keys print in byte order, so upper-case keys come
// before lower-case ones, and each entry ends in a semicolon and a space.
INSTANTIATE_TEST_SUITE_P(PropertyList, PlistDescription,
    ::testing::Values(DescriptionCase { "PlainWordUnquoted", PlistValue("yes"), "yes" },
        DescriptionCase { "EmptyTextQuoted", PlistValue(""), "\"\"" },
        DescriptionCase { "TextWithSpacesQuotedAndEscaped", PlistValue("a \"b\"\n"), "\"a \\\"b\\\"\\n\"" },
        DescriptionCase { "ChineseTextQuoted", PlistValue("中文"), "\"中文\"" },
        DescriptionCase { "BooleanAsDigit", PlistValue(true), "1" },
        DescriptionCase { "IntegerInDecimal", PlistValue(std::int64_t { -30 }), "-30" },
        DescriptionCase { "RealShortest", PlistValue(30.5), "30.5" },
        DescriptionCase { "DataInHex", PlistValue(PlistData { { 0x0a, 0xff } }), "<0aff>" },
        DescriptionCase { "DateInUTC", PlistValue(PlistDate { 788918400 }), "2026-01-01 00:00:00 +0000" },
        DescriptionCase { "ArrayInParentheses", PlistValue(PlistArray { 1, "two words" }), "(1, \"two words\")" },
        DescriptionCase { "DictionarySortedByKey",
            PlistValue(PlistDictionary { { "SaveLockTime", "" }, { "AllLockOn", "no" }, { "com.example.notes", true } }),
            "{AllLockOn = no; SaveLockTime = \"\"; com.example.notes = 1; }" }),
    [](const auto& param) { return std::string(param.param.name); });

}
