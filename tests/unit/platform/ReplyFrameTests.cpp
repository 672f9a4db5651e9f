#include "hosts/common/ControlLine.h"
#include "hosts/common/LineReader.h"
#include "hosts/common/ReplyFrame.h"
#include "platform/foundation/PropertyList.h"
#include "sim/AppRegistry.h"
#include "sim/DeviceInstall.h"
#include "sim/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string repeated(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<std::string> linesOf(const std::string& frame)
{
    std::vector<std::string> lines;
    std::istringstream in(frame);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct TextCase {
    const char* name;
    std::string text;
};
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

// Texts an app name or a typed line may hold, each of which once ended a reply early, added a
// line to it, or turned it around on a terminal.
const TextCase hostileTexts[] = {
    { "newline_then_ok", "Notes\nok\n" },
    { "carriage_return_then_fail", "Notes\rfail forged\r" },
    { "nul_inside", "No\0tes"s },
    { "right_to_left_marks_64_KiB", repeated("\u200F", 65536 / 3) },
    { "right_to_left_override", "\u202Ekcol" },
    { "line_and_paragraph_separators", "a\u2028b\u2029c\u0085d" },
    { "escapes_written_out", "C:\\new\\x41\\u2028" },
    { "not_utf8", "\xFF\xC3(\xE2\x82" },
    { "every_control", [] {
         std::string all;
         for (int c = 0; c < 0x20; ++c)
             all += static_cast<char>(c);
         return all + "\x7F";
     }() },
};

class ReplyFrameText : public testing::TestWithParam<TextCase> { };

// An output line and a failure that carry the text stay one line each, of plain printable
// bytes, and read back as the text itself.
TEST_P(ReplyFrameText, StaysOneLineAndReadsBack)
{
    auto& text = GetParam().text;
    auto lines = linesOf(ReplyFrame::write(std::vector<std::string> { text }, text));
    ASSERT_EQ(lines.size(), 2u);
    for (auto& line : lines)
        for (unsigned char c : line)
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << int(c);
    auto output = ReplyFrame::read(lines[0]);
    EXPECT_EQ(output.kind, ReplyFrame::Kind::Output);
    EXPECT_EQ(output.text, text);
    auto end = ReplyFrame::read(lines[1]);
    EXPECT_EQ(end.kind, ReplyFrame::Kind::Fail);
    EXPECT_EQ(end.text, text);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReplyFrameText, testing::ValuesIn(hostileTexts), [](auto& row) { return std::string(row.param.name); });

TEST(ReplyFrame, ATextPastTheLineLimitIsCutAtAWholeCharacterAndSaysSo)
{
    std::string text = repeated("密\n", ReplyFrame::maximumLineBytes / 2);
    auto lines = linesOf(ReplyFrame::write(std::vector<std::string> { text }, {}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[0].size() + 1, ReplyFrame::maximumLineBytes);
    auto output = ReplyFrame::read(lines[0]).text;
    EXPECT_TRUE(output.ends_with(" more bytes cut]")) << output.substr(output.size() - 40);
    auto kept = output.substr(0, output.find(" ["));
    EXPECT_EQ(kept, text.substr(0, kept.size())) << "the cut falls between characters";
    EXPECT_EQ(ReplyFrame::read(lines[1]).kind, ReplyFrame::Kind::Ok);
}

TEST(LineReader, ALineOverItsLimitIsReportedAndTheNextReadWhole)
{
    LineReader reader(8);
    reader.append("short\n0123456789");
    reader.append("abcdef\nnext\nlast");
    reader.finish();
    std::string line;
    std::vector<std::pair<LineReader::Status, std::string>> seen;
    for (LineReader::Status status; (status = reader.next(line)) != LineReader::Status::None;)
        seen.emplace_back(status, line);
    using S = LineReader::Status;
    EXPECT_EQ(seen, (std::vector<std::pair<S, std::string>> { { S::Line, "short" }, { S::TooLong, "" }, { S::Line, "next" }, { S::Line, "last" } }));
}

// The real hosts on a device whose apps have hostile names: a reply that carries a name never
// answers the next line, and a control line past the limit is refused with its reason.
class HostReplyFixture : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillmoor-frame-test-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_root = pattern;
        ASSERT_TRUE(DeviceInstall::install(m_root, DeviceInstall::executablePrefix()).ok);
        m_session = std::make_unique<Session>(Session::Options { .deviceRoot = m_root,
            .localFolder = m_root,
            .outFolder = m_root,
            .hostFolder = DeviceInstall::hostFolder(),
            .output = [this](const std::string& line) { m_output.push_back(line); } });
    }

    void TearDown() override
    {
        m_session.reset();
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    std::string seen(std::string_view line)
    {
        auto result = m_session->execute(line);
        return result.passed ? std::string() : result.seen;
    }

    fs::path m_root;
    std::unique_ptr<Session> m_session;
    std::vector<std::string> m_output;
};

class HostReplies : public HostReplyFixture, public testing::WithParamInterface<TextCase> { };

TEST_P(HostReplies, ATextInAReplyNeverAnswersTheNextLine)
{
    auto& text = GetParam().text;
    ASSERT_EQ(seen("apps clear"), "");
    // An app of that name, as far as the registry's XML can hold it (no NUL, line ends as XML reads them).
    std::string name;
    if (PropertyList::isWritableAsXML(PlistValue(text))) {
        ASSERT_TRUE(AppRegistry::write({ { "com.example.bank", "Bank", "" }, { "com.example.hostile", text, "" } }));
        auto records = AppRegistry::read();
        ASSERT_EQ(records.size(), 2u);
        name = records[1].localizedName;
    }
    ASSERT_EQ(seen("settings open"), "");
    ASSERT_EQ(seen("settings tap \"开启应用锁\""), "");
    if (!name.empty()) {
        auto rows = seen("settings expect rows none");
        EXPECT_NE(rows.find(ControlLine::quote(name)), std::string::npos) << ReplyFrame::escape(rows);
        // Every line of a dump that shows the name is a line of output, with no control byte in it.
        m_output.clear();
        ASSERT_EQ(seen("settings dump"), "");
        for (auto& line : m_output) {
            EXPECT_EQ(ReplyFrame::read(line).kind, ReplyFrame::Kind::Output) << line;
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) << line;
        }
    }
    // The same text typed into a line comes back whole in its failure (a line cannot hold a newline).
    if (text.find('\n') == std::string::npos) {
        std::string typed = text + " (shown nowhere)";
        auto echoed = seen("springboard expect text " + ControlLine::quote(typed));
        EXPECT_EQ(echoed, "no visible view shows \"" + typed + "\"") << ReplyFrame::escape(echoed);
    }
    // Each following line gets its own answer, not one the text carried.
    EXPECT_EQ(seen("settings expect screen \"开启应用锁\""), "");
    EXPECT_EQ(seen("settings expect screen \"Bank\""), "screen \"开启应用锁\"");
    EXPECT_EQ(seen("springboard expect lock none"), "");
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostReplies, testing::ValuesIn(hostileTexts), [](auto& row) { return std::string(row.param.name); });

using HostControlLines = HostReplyFixture;

TEST_F(HostControlLines, ALinePastTheLimitIsRefusedAndTheHostGoesOn)
{
    std::string text(ReplyFrame::maximumLineBytes + 10, 'x');
    EXPECT_EQ(seen("springboard tap \"" + text + "\""), "control line longer than 1048576 bytes");
    EXPECT_EQ(seen("springboard expect lock none"), "");
    EXPECT_EQ(seen("springboard expect text \"" + text.substr(0, 1000) + "\""), "no visible view shows \"" + text.substr(0, 1000) + "\"");
}

}
