/*
 * Checks the driver's own lines in a Session, the ones that never start a host: store lines that
 * write and check the settings store, times lines for the unlock-time store, and file, log, clock,
 * apps, album, device and statusbar lines, each with the exact text its failure reports. The
 * fixture installs a device with no payload into a temporary folder and opens a Session whose
 * device root, local folder and output folder are all that folder; the host folder does not exist.
 * play runs lines in order and returns what the last one saw, so a table row gives only its lines
 * and the expected failure.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "sim/AppRegistry.h"
#include "sim/DeviceInstall.h"
#include "sim/Session.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh device with no deliverables: enough for the driver's own lines, which never start a host.
class DriverLines : public testing::Test {
protected:
    void SetUp() override
    {
        // The no-build prefix does not exist, which install treats as an unbuilt payload: a
        // warning, but still ok.
        ASSERT_TRUE(DeviceInstall::install(m_root, m_root / "no-build").ok);
        // Designated initializers must follow the order in which the members are declared in
        // Options.
        m_session = std::make_unique<Session>(Session::Options { .deviceRoot = m_root, .localFolder = m_root, .outFolder = m_root, .hostFolder = m_root / "no-hosts", .output = {} });
    }

    void TearDown() override
    {
        m_session.reset();
    }

    // Plays the lines; each but the last must pass. Returns what the last one saw ("" when it passed).
    std::string play(const std::vector<std::string>& lines)
    {
        // i + 1 < size keeps the last line out of the loop. lines.back() needs at least one line,
        // so every call passes one.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            auto result = m_session->execute(lines[i]);
            EXPECT_TRUE(result.passed) << lines[i] << " -- " << result.seen;
        }
        auto last = m_session->execute(lines.back());
        // A passing last line returns "", the same value the table uses for "must pass".
        return last.passed ? std::string() : last.seen;
    }

    TemporaryFolder m_temporary { "quillmoor-driver-test" };
    fs::path m_root { m_temporary.path() };
    std::unique_ptr<Session> m_session;
};

struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    // What the last line sees instead; empty when it must pass.
    const char* seen;
};
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

class DriverLineTable : public DriverLines, public testing::WithParamInterface<LineCase> { };

// Each row's expected text must match the last line's report exactly, quoting and type names
// included.
TEST_P(DriverLineTable, LastLineSeesWhatItShould)
{
    EXPECT_EQ(play(GetParam().lines), GetParam().seen);
}

// The rows show that a reported value carries its type and string quotes, and that a missing store
// fails expect but passes absent and expect-missing. Delete on a missing store makes no file, put
// replaces a malformed store, and expect-only lists every key. In times_any_needs_an_integer, the
// store put writes only the settings store, so the times store is still missing, and that is what
// the line reports.
INSTANTIATE_TEST_SUITE_P(Table, DriverLineTable,
    testing::Values(
        LineCase { "store_expect_checks_the_type", { "store put K int 1", "store expect K string 1" }, "K is int 1" },
        LineCase { "store_expect_checks_the_value", { "store put K string yes", "store expect K string YES" }, "K is string \"yes\"" },
        LineCase { "bool_false_is_not_true", { "store put K bool false", "store expect K bool true" }, "K is bool false" },
        LineCase { "real_is_not_int", { "store put K real 1", "store expect K int 1" }, "K is real 1" },
        LineCase { "expect_on_a_missing_store", { "store expect K string yes" }, "there is no settings store file" },
        LineCase { "expect_on_a_malformed_store", { "store raw \"not a plist\"", "store expect K string yes" },
            "the settings store cannot be read as a dictionary" },
        LineCase { "absent_when_present", { "store put K bool true", "store expect K absent" }, "K is bool true" },
        LineCase { "absent_on_a_missing_store", { "store expect K absent" }, "" },
        LineCase { "expect_only_lists_extra_keys", { "store put A int 1", "store put B int 2", "store expect-only A" },
            "the keys are A B" },
        LineCase { "expect_only_on_an_empty_store", { "store put A int 1", "store delete A", "store expect-only A" },
            "the settings store has no keys" },
        LineCase { "expect_missing_when_present", { "store put A int 1", "store expect-missing" }, "the settings store file exists" },
        LineCase { "delete_on_a_missing_store_makes_none", { "store delete A", "store expect-missing" }, "" },
        LineCase { "put_over_a_malformed_store", { "store raw junk", "store put A int 1", "store expect-only A" }, "" },
        LineCase { "bad_bool", { "store put K bool yes" }, "a bool is true or false, not \"yes\"" },
        LineCase { "bad_type", { "store put K text yes" }, "the type is string, bool, int or real, not \"text\"" },
        LineCase { "times_any_needs_an_integer", { "store put X int 1", "times expect com.example.notes any" },
            "there is no unlock-time store file" },
        LineCase { "times_expect_wrong_value", { "times put com.example.notes 100", "times expect com.example.notes 101" },
            "com.example.notes is int 100" },
        LineCase { "times_absent_when_present", { "times put com.example.notes 100", "times expect com.example.notes absent" },
            "com.example.notes is int 100" },
        LineCase { "times_seconds_are_whole", { "times put com.example.notes 1.5" }, "\"1.5\" is not a whole number of seconds" },
        LineCase { "file_expect_absent", { "file expect /var/log exists", "file expect /var/log absent" }, "/var/log exists" },
        LineCase { "file_path_stays_on_the_device", { "file drop /var/../../etc" }, "\"/var/../../etc\" is not an absolute device path" },
        LineCase { "log_expect_on_an_empty_log", { "log expect \"anything\"" }, "no log line contains \"anything\"" },
        LineCase { "clock_needs_a_number", { "clock advance soon" }, "\"soon\" is not a number of seconds" },
        LineCase { "statusbar_insets", { "statusbar hidden insets 44,0,34" }, "insets are written T,L,B,R" },
        LineCase { "unknown_verb", { "frobnicate" }, "unknown verb \"frobnicate\"" },
        LineCase { "unterminated_quote", { "store put K string \"open" }, "cannot read the line: unterminated quote" }),
    [](auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DriverLines, FilePutOfAMissingLocalFileNamesIt)
{
    // A relative local name resolves against the local folder, which is the temporary root here,
    // and the message names the full path.
    EXPECT_EQ(play({ "file put /a missing.png" }), "cannot read " + (m_root / "missing.png").string());
}

TEST_F(DriverLines, APathWithANulByteNamesNoFile)
{
    // The system would take both names below for "photo.jpg" and "/var/mobile/a"; the album's
    // search for a free name then never ended, as every name it tried was "photo.jpg" too.
    std::ofstream(m_root / "photo.jpg") << "picture";
    // The s suffix makes a std::string that keeps the NUL byte; a plain literal would end there,
    // and the line would read as "photo.jpg".
    std::string nulInLocal = play({ "album add photo.jpg", "album add \"photo.jpg\0.x\""s });
    // The second album line must fail as an unreadable local file.
    EXPECT_EQ(nulInLocal.rfind("cannot read ", 0), 0u) << nulInLocal;
    std::string nulOnDevice = play({ "file put \"/var/mobile/a\0b\" photo.jpg"s });
    EXPECT_NE(nulOnDevice.find("is not an absolute device path"), std::string::npos) << nulOnDevice;
    // Nothing was made at the name the path would be cut to.
    EXPECT_FALSE(FileSystem::fileExists("/var/mobile/a"));
}

TEST_F(DriverLines, ScreenIsFixedOnceAHostLineRan)
{
    // The host is not built here, so the host line itself fails; the screen is fixed all the same.
    EXPECT_NE(play({ "springboard home" }), "");
    EXPECT_EQ(play({ "device 375x812" }), "the screen size is set only before the first host line");
}

TEST_F(DriverLines, MissingHostFailsTheLineWithoutCrashing)
{
    // The settings host is looked up as quillmoor-settings in the host folder.
    EXPECT_EQ(play({ "settings open" }), "no settings host: " + (m_root / "no-hosts/quillmoor-settings").string() + " is not built");
}

TEST_F(DriverLines, StoreWritesXMLThatTheSystemReads)
{
    // The three values are a string, a bool and an int, which covers every store type except real.
    play({ "store put AllLockOn string yes", "store put com.example.notes bool true", "store put AppLockLanguage int 1" });
    auto bytes = FileSystem::readFile(Session::settingsStorePath);
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("<?xml"), std::string::npos);
    auto dictionary = PropertyList::dictionaryWithContentsOfFile(Session::settingsStorePath);
    ASSERT_TRUE(dictionary);
    // The file read back holds each key with its type kept, so the int comes back as a 64-bit
    // integer.
    EXPECT_EQ(*dictionary,
        (PlistDictionary { { "AllLockOn", PlistValue("yes") }, { "com.example.notes", PlistValue(true) },
            { "AppLockLanguage", PlistValue(std::int64_t { 1 }) } }));
}

TEST_F(DriverLines, AppsRecordsLeaveMissingNamesOut)
{
    // A fresh device's registry holds as many records as the sample until apps clear empties it.
    EXPECT_EQ(AppRegistry::read().size(), AppRegistry::sample().size());
    play({ "apps clear", "apps add com.example.notes Notes", "apps add com.example.nameless \"\" \"\"",
        "apps add com.example.fallback \"\" Fallback" });

    auto root = PropertyList::parse(FileSystem::readFile(AppRegistry::path).value_or(""));
    ASSERT_TRUE(root && root->asArray());
    // An empty name is left out of the record rather than written as an empty string.
    PlistArray expected {
        PlistDictionary { { "applicationIdentifier", PlistValue("com.example.notes") }, { "localizedName", PlistValue("Notes") } },
        PlistDictionary { { "applicationIdentifier", PlistValue("com.example.nameless") } },
        PlistDictionary { { "applicationIdentifier", PlistValue("com.example.fallback") }, { "itemName", PlistValue("Fallback") } },
    };
    EXPECT_EQ(*root->asArray(), expected);
}

TEST_F(DriverLines, ClockKeepsTheAbsoluteTime)
{
    // The clock starts at startOfTime; advance adds seconds, fractions included, and set replaces
    // the time.
    EXPECT_EQ(m_session->clock(), Session::startOfTime);
    play({ "clock advance 29", "clock advance 0.5" });
    EXPECT_EQ(m_session->clock(), Session::startOfTime + 29.5);
    play({ "clock set 100" });
    EXPECT_EQ(m_session->clock(), 100);
}

}
