/*
 * Tests how a Session starts host programs and passes control lines to them. SetUp writes the same
 * shell script under two host names, installs a device root, and opens a Session on that bin
 * folder with a 1.5 s host timeout. The script writes its arguments to NAME.args and appends each
 * line it reads to NAME.lines. Tests run lines through seen(), which returns empty for a passing
 * line and otherwise the failure text, then compare the recorded files. Lines the host prints
 * before "ok" are collected in m_output.
 */
#include "sim/DeviceInstall.h"
#include "sim/Session.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A stand-in host that speaks the control protocol: it records its arguments and every line it
// gets, and answers a few lines the way a broken or slow host would.
constexpr const char* fakeHost = R"(#!/bin/sh
here=$(dirname "$0")
name=$(basename "$0")
echo "$@" > "$here/$name.args"
case "$*" in *"--screen 1x1"*) echo "fail no gate loaded"; exit 1;; esac
echo ready
while IFS= read -r line; do
  echo "$line" >> "$here/$name.lines"
  case "$line" in
    dump) echo "| UIWindow 0,0,375,667"; echo "| UILabel \"Notes\""; echo ok;;
    crash) exit 3;;
    flood) head -c 1100000 /dev/zero | tr '\0' x; echo; echo ok;;
    hang) exec sleep 30;;
    "expect lock pattern") echo "fail the lock is none";;
    *) echo ok;;
  esac
done
)";

class HostLines : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "bin");
        for (const char* host : { "quillmoor-springboard", "quillmoor-settings" }) {
            std::ofstream(m_folder / "bin" / host) << fakeHost;
            // Owner read, write and execute, so the Session can run the script.
            fs::permissions(m_folder / "bin" / host, fs::perms::owner_all);
        }
        // The root must be installed before a Session is opened over it.
        ASSERT_TRUE(DeviceInstall::install(m_folder / "root", m_folder / "no-build").ok);
        m_session = std::make_unique<Session>(Session::Options { .deviceRoot = m_folder / "root",
            .localFolder = m_folder / "scenarios",
            .outFolder = m_folder / "out",
            .hostFolder = m_folder / "bin",
            .output = [this](const std::string& line) { m_output.push_back(line); },
            .hostTimeout = std::chrono::milliseconds(1500) });
    }

    void TearDown() override
    {
        m_session.reset();
    }

    std::string seen(std::string_view line)
    {
        auto result = m_session->execute(line);
        // The failure text the Session reports, or empty when the line passed.
        return result.passed ? std::string() : result.seen;
    }

    std::string recorded(const std::string& file)
    {
        // A file the script never wrote reads as an empty string.
        std::ifstream in(m_folder / "bin" / file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder m_temporary { "quillmoor-host-test" };
    // Declared after m_temporary, so it is initialised from a folder that already exists.
    fs::path m_folder { m_temporary.path() };
    std::unique_ptr<Session> m_session;
    std::vector<std::string> m_output;
};

TEST_F(HostLines, HostStartsWithTheDeviceAndGetsTheLineWithoutItsFirstWord)
{
    EXPECT_EQ(seen("device 375x812"), "");
    EXPECT_EQ(seen("statusbar hidden insets 44,0,34,0"), "");
    EXPECT_EQ(seen("clock advance 10"), "");
    EXPECT_EQ(seen("springboard tap \"Try again\""), "");
    // Earlier device, statusbar and clock lines arrive as start arguments; 1767225610 is the start
    // time 1767225600 plus the 10 seconds advanced.
    EXPECT_EQ(recorded("quillmoor-springboard.args"),
        "--root " + (m_folder / "root").string() + " --clock 1767225610 --screen 375x812 --statusbar hidden --insets 44,0,34,0\n");
    EXPECT_EQ(recorded("quillmoor-springboard.lines"), "tap \"Try again\"\n");
    EXPECT_FALSE(fs::exists(m_folder / "bin/quillmoor-settings.args")) << "a host starts only when a line needs it";
}

TEST_F(HostLines, ClockReachesEveryRunningHost)
{
    EXPECT_EQ(seen("springboard home"), "");
    EXPECT_EQ(seen("settings open"), "");
    EXPECT_EQ(seen("clock advance 1.5"), "");
    EXPECT_EQ(seen("clock set 1767300000"), "");
    // A clock advance reaches each running host as an absolute "clock set": 1767225600 + 1.5.
    EXPECT_EQ(recorded("quillmoor-springboard.lines"), "home\nclock set 1767225601.5\nclock set 1767300000\n");
    EXPECT_EQ(recorded("quillmoor-settings.lines"), "open\nclock set 1767225601.5\nclock set 1767300000\n");
}

TEST_F(HostLines, LocalFilesAndSnapshotsReachTheHostAbsolute)
{
    fs::create_directories(m_folder / "fixtures");
    std::ofstream(m_folder / "fixtures/photo.jpg") << "picture";
    // The relative name resolves against the scenarios folder to the absolute fixture path.
    EXPECT_EQ(seen("settings photo ../fixtures/photo.jpg"), "");
    EXPECT_EQ(seen("snapshot settings shots/root.png"), "");
    EXPECT_EQ(recorded("quillmoor-settings.lines"),
        "photo " + (m_folder / "fixtures/photo.jpg").string() + "\nsnapshot " + (m_folder / "out/shots/root.png").string() + "\n");
    // A snapshot path resolves under the out folder, and its missing directory is created.
    EXPECT_TRUE(fs::is_directory(m_folder / "out/shots"));
}

TEST_F(HostLines, APictureThatCannotBeReadNeverReachesTheHost)
{
    // A FIFO would block the host that reads it; a NUL byte would cut the name short.
    ASSERT_EQ(::mkfifo((m_folder / "pipe.jpg").c_str(), 0644), 0);
    std::ofstream(m_folder / "photo.jpg") << "picture";
    for (std::string line : { "settings photo ../pipe.jpg"s, "settings photo \"../photo.jpg\0x\""s,
             "settings photo ../missing.jpg"s })
        EXPECT_EQ(seen(line).rfind("cannot read ", 0), 0u) << line;
    // None of the three lines reached the host, so it recorded nothing.
    EXPECT_EQ(recorded("quillmoor-settings.lines"), "");
}

TEST_F(HostLines, OutputLinesAndFailuresComeBack)
{
    EXPECT_EQ(seen("springboard dump"), "");
    EXPECT_EQ(m_output, (std::vector<std::string> { "| UIWindow 0,0,375,667", "| UILabel \"Notes\"" }));
    // The script's "fail ..." reply becomes the line's failure text.
    EXPECT_EQ(seen("springboard expect lock pattern"), "the lock is none");
}

TEST_F(HostLines, ScreenCannotChangeOnceAHostRuns)
{
    EXPECT_EQ(seen("springboard home"), "");
    EXPECT_EQ(seen("statusbar hidden"), "the status bar is set only before the first host line");
}

TEST_F(HostLines, BrokenHostsFailTheLineAndNeverHang)
{
    // A crash gives the exit status; a host sleeping 30 s is given up after the 1.5 s timeout.
    EXPECT_EQ(seen("springboard crash"), "springboard host died: exited with status 3");
    EXPECT_EQ(seen("settings hang"), "settings host did not answer within 1.5 s");
}

TEST_F(HostLines, AHostLinePastTheLimitStopsTheHostWithoutBeingHeld)
{
    // The script sends 1100000 bytes on one line, past the 1048576-byte limit.
    EXPECT_EQ(seen("springboard flood"), "springboard host sent a line longer than 1048576 bytes and was stopped");
    // The quoted line break is refused before anything reaches the host.
    EXPECT_EQ(seen("springboard tap \"two\nlines\""), "a control line cannot hold a line break");
}

TEST_F(HostLines, HostThatCannotStartSaysWhy)
{
    // The size is only stored here; the script's refusal of "--screen 1x1" appears at the first
    // host line.
    EXPECT_EQ(seen("device 1x1"), "");
    EXPECT_EQ(seen("springboard home"), "springboard host cannot start: no gate loaded");
}

}
