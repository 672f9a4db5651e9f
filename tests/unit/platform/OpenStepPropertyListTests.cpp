/*
 * Parses a table of OpenStep-style texts through PropertyList::parse. A row with no expected value
 * must be rejected, and every other row must parse to an equal value. A last test reads an
 * old-form store from a file under a device root, writes it back and reads it again.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

// expected is nullopt for texts the parser must reject.
struct TextCase {
    const char* name;
    std::string text;
    std::optional<PlistValue> expected;
};

// Builds a data value from byte literals.
PlistData bytes(std::initializer_list<std::uint8_t> list) { return PlistData { std::vector<std::uint8_t>(list) }; }

class OpenStepText : public ::testing::TestWithParam<TextCase> { };

// Every reader goes through the format dispatch, so each row is read the way the stores are.
TEST_P(OpenStepText, readsAsExpected)
{
    auto& row = GetParam();
    auto value = PropertyList::parse(row.text);
    // Presence is compared first, so a wrong accept or reject reports the text and the dereference
    // below only happens on a parsed value.
    ASSERT_EQ(value.has_value(), row.expected.has_value()) << row.text;
    if (value) {
        EXPECT_EQ(*value, *row.expected) << row.text;
    }
}

// Bare words stay strings, so yes and 1 are not turned into a boolean or a number. A trailing
// comma in an array is allowed, and in {a=1;a=2;} the later key wins. <00ff> parses as data
// although it starts like XML. Rejected texts include three hex digits, 300 levels of nesting and
// text after the value.
INSTANTIATE_TEST_SUITE_P(PropertyList, OpenStepText,
    ::testing::Values(
        TextCase { "storeOfTheOldForm", R"({ AllLockOn = yes; "com.example.notes" = 1; })",
            PlistValue(PlistDictionary { { "AllLockOn", "yes" }, { "com.example.notes", "1" } }) },
        TextCase { "stringsFileWithoutBraces", "AllLockOn = yes;\n\"SaveLockTime\" = \"30\";\n",
            PlistValue(PlistDictionary { { "AllLockOn", "yes" }, { "SaveLockTime", "30" } }) },
        TextCase { "commentsAnywhere", "// top\n{ /* a */ a /* b */ = // c\n b ; }\n/* end */",
            PlistValue(PlistDictionary { { "a", "b" } }) },
        TextCase { "lastSemicolonMayGo", "{ a = b }", PlistValue(PlistDictionary { { "a", "b" } }) },
        TextCase { "arraysDataAndNesting", "( a, \"b c\", <0fBD 77>, (), {}, )",
            PlistValue(PlistArray { "a", "b c", bytes({ 0x0f, 0xbd, 0x77 }), PlistArray {}, PlistDictionary {} }) },
        TextCase { "escapesOfQuotedStrings", R"("t\tq\"o\101\351u\U00e9p\Ud83d\Ude00h\Ud800")",
            PlistValue(std::string("t\tq\"oA\xC3\xA9u\xC3\xA9p\xF0\x9F\x98\x80h\xEF\xBF\xBD")) },
        TextCase { "singleQuotesAndByteOrderMark", "\xEF\xBB\xBF{ 'com.example.bank' = 'YES'; }",
            PlistValue(PlistDictionary { { "com.example.bank", "YES" } }) },
        TextCase { "laterKeyWins", "{ a = 1; a = 2; }", PlistValue(PlistDictionary { { "a", "2" } }) },
        TextCase { "dataTopLevelIsNotXML", "<00ff>", PlistValue(bytes({ 0x00, 0xff })) },
        TextCase { "emptyText", "", std::nullopt },
        TextCase { "onlyAComment", "/* nothing */", std::nullopt },
        TextCase { "missingSemicolonBetweenEntries", "{ a = b c = d; }", std::nullopt },
        TextCase { "oddHexDigits", "{ d = <0fb>; }", std::nullopt },
        TextCase { "unterminatedComment", "{ a = b; /* }", std::nullopt },
        TextCase { "unterminatedString", "{ a = \"b; }", std::nullopt },
        TextCase { "unclosedArray", "(a, b", std::nullopt },
        TextCase { "characterNoBareStringHolds", "{ a = b*c; }", std::nullopt },
        TextCase { "textAfterTheValue", "{ a = b; } c", std::nullopt },
        TextCase { "tooDeep", std::string(300, '(') + std::string(300, ')'), std::nullopt }),
    [](const auto& row) { return std::string(row.param.name); });

// The file is written and read through device paths under the temporary root.
TEST(PropertyList, aStoreOfTheOldFormIsReadFromItsFile)
{
    TemporaryDeviceRoot root;
    FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
    const char* path = "/var/mobile/Library/Preferences/com.example.store.plist";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, "{ AllLockOn = yes; List = (a); }"));
    auto store = PropertyList::dictionaryWithContentsOfFile(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(*store, (PlistDictionary { { "AllLockOn", "yes" }, { "List", PlistArray { "a" } } }));
    // Writers keep writing XML, whatever form they read.
    ASSERT_TRUE(PropertyList::writeToFile(*store, path));
    EXPECT_TRUE(FileSystem::readFile(path)->starts_with("<?xml"));
    // The XML written back reads as the same dictionary that the old form gave.
    EXPECT_EQ(*PropertyList::dictionaryWithContentsOfFile(path), *store);
}

}
