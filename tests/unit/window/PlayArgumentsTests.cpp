/*
 * Checks PlayArguments::pastedText against a table of clipboard texts and the text it should type.
 * The table covers the first line only, dropped control characters, whole UTF-8 characters and the
 * pasteLimit byte cap. Each row runs as its own named test through the PasteCase parameter.
 */
#include "window/PlayArguments.h"

#include <gtest/gtest.h>

namespace {

struct PasteCase {
    const char* name;
    std::string clipboard;
    std::string typed;
};
// gtest prints a failing parameter through this, so a row shows as its name rather than its raw
// bytes.
void PrintTo(const PasteCase& row, std::ostream* out) { *out << row.name; }

class Paste : public testing::TestWithParam<PasteCase> { };

TEST_P(Paste, TypesWhatAFieldTakes)
{
    EXPECT_EQ(PlayArguments::pastedText(GetParam().clipboard), GetParam().typed);
}

// The control-character literal is split so that the escape \x1b does not take the following c as
// another hex digit. The last row ends one byte over pasteLimit with a two-byte character, so that
// whole character must be left out.
INSTANTIATE_TEST_SUITE_P(, Paste,
    testing::Values(PasteCase { "PlainText", "1234", "1234" },
        PasteCase { "FirstLineOnly", "1234\nrest", "1234" },
        PasteCase { "WindowsLineEnd", "ab\r\ncd", "ab" },
        PasteCase { "ControlCharactersDropped", std::string("a\tb\x1b"
                                                            "c\x7f",
                                                    6),
            "abc" },
        PasteCase { "WholeCharactersKept", "caf\xc3\xa9 \xe5\xaf\x86", "caf\xc3\xa9 \xe5\xaf\x86" },
        PasteCase { "TruncatedCharacterLeftOut", "ab\xe5\xaf", "ab" },
        PasteCase { "LongTextCutAtTheLimit", std::string(5000, 'x'), std::string(PlayArguments::pasteLimit, 'x') },
        PasteCase { "LimitNeverSplitsACharacter", std::string(PlayArguments::pasteLimit - 1, 'x') + "\xc3\xa9", std::string(PlayArguments::pasteLimit - 1, 'x') }),
    [](const auto& row) { return std::string(row.param.name); });

}
