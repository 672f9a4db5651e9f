/*
 * Checks SettingsStore's three ways of reading a stored plist value: isYes for switches,
 * leadingInteger for the memory-unlock time, and truthValue for per-app entries. Each reading also
 * accepts a null pointer and gives false or zero for it. The tables show the readings differ: a
 * boolean true is a truth to truthValue and reads as 1 to leadingInteger, yet isYes refuses it.
 */
#include "shared/SettingsStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SwitchCase {
    const char* name;
    PlistValue value;
    bool on;
};

TEST(SettingsStoreReadings, OnlyTheExactStringYesTurnsASwitchOn)
{
    // isYes compares the string exactly, with no case folding and no trimming. Values that are not
    // strings, such as true or 1, are never yes.
    const SwitchCase cases[] = {
        { "exact yes", PlistValue("yes"), true },
        { "capitals", PlistValue("YES"), false },
        { "padded", PlistValue(" yes"), false },
        { "no", PlistValue("no"), false },
        { "boolean true", PlistValue(true), false },
        { "number one", PlistValue(1), false },
        { "empty", PlistValue(""), false },
    };
    for (auto& c : cases)
        EXPECT_EQ(SettingsStore::isYes(&c.value), c.on) << c.name;
    EXPECT_FALSE(SettingsStore::isYes(nullptr));
}

struct IntegerCase {
    const char* name;
    PlistValue value;
    std::int32_t expected;
};

TEST(SettingsStoreReadings, MemoryUnlockTimeIsTheLeadingInteger)
{
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    // A string reads as its leading integer. White space is skipped, then an optional sign, then
    // digits up to the first non-digit; with no digits the result is 0. Values past the 32-bit
    // range clamp to its limits. Integers read as they are, reals are truncated toward zero and
    // clamped (2.75 gives 2, 1e30 gives max), true reads as 1, and an array reads as 0.
    const IntegerCase cases[] = {
        { "plain", PlistValue("30"), 30 },
        { "empty reads as zero", PlistValue(""), 0 },
        { "leading white space skipped", PlistValue("  \t42"), 42 },
        { "unit letter after the number", PlistValue("60s"), 60 },
        { "letters alone", PlistValue("abc"), 0 },
        { "negative", PlistValue("-5"), -5 },
        { "explicit plus", PlistValue("+7"), 7 },
        { "sign without digits", PlistValue("-"), 0 },
        { "stops at the first non-digit", PlistValue("12.9"), 12 },
        { "saturates above", PlistValue("99999999999999999999999"), max },
        { "saturates below", PlistValue("-99999999999"), min },
        { "32-bit limit exactly", PlistValue("2147483647"), max },
        { "integer value", PlistValue(45), 45 },
        { "real value truncates", PlistValue(2.75), 2 },
        { "huge real saturates", PlistValue(1e30), max },
        { "boolean", PlistValue(true), 1 },
        { "array", PlistValue(PlistArray { PlistValue(3) }), 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(SettingsStore::leadingInteger(&c.value), c.expected) << c.name;
    EXPECT_EQ(SettingsStore::leadingInteger(nullptr), 0);
}

struct TruthCase {
    const char* name;
    PlistValue value;
    bool locked;
};

TEST(SettingsStoreReadings, PerAppEntryIsReadAsATruthValue)
{
    // Numbers are true when non-zero. A string is true when, after leading white space, its first
    // character is Y, y, T, t or a digit 1 to 9, so 01 and no are false. Other kinds, such as
    // dictionaries, are false.
    const TruthCase cases[] = {
        { "boolean true", PlistValue(true), true },
        { "boolean false", PlistValue(false), false },
        { "non-zero number", PlistValue(2), true },
        { "zero", PlistValue(0), false },
        { "real", PlistValue(0.5), true },
        { "Y", PlistValue("Yes"), true },
        { "lower y", PlistValue("y"), true },
        { "T", PlistValue("True"), true },
        { "lower t after white space", PlistValue("  true"), true },
        { "digit 1 to 9", PlistValue("7"), true },
        { "zero digit", PlistValue("0"), false },
        { "leading zero", PlistValue("01"), false },
        { "no", PlistValue("no"), false },
        { "empty", PlistValue(""), false },
        { "white space only", PlistValue("   "), false },
        { "dictionary", PlistValue(PlistDictionary {}), false },
    };
    for (auto& c : cases)
        EXPECT_EQ(SettingsStore::truthValue(&c.value), c.locked) << c.name;
    EXPECT_FALSE(SettingsStore::truthValue(nullptr));
}

}
