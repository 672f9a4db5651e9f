/*
 * Checks how the device's files are kept private. NSLog makes the system log with mode 0600
 * whatever the umask, narrows a log left readable, and never writes through a link or opens a FIFO
 * in the log's place. keptFolder picks the kept device folder from XDG_DATA_HOME or HOME and
 * refuses when neither gives an absolute path, while prepare makes or keeps a device root at mode
 * 0700 and refuses a link or a file. Environment sets or clears one variable for a row and puts
 * the old value back when the row ends.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/SystemLog.h"
#include "tests/unit/TemporaryDeviceRoot.h"
#include "tests/unit/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path)
{
    // lstat reports on the link itself, not what it leads to. If it fails, st stays zeroed and the
    // mode reads 0, which fails the checks.
    struct stat st { };
    ::lstat(path.c_str(), &st);
    // 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the file
    // type.
    return st.st_mode & 07777;
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The device's system log holds the Save line, and with it the pattern.
class SystemLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FileSystem::createDirectory("/var/log", true));
        // With umask 0, nothing masks the group or other bits, so a 0600 result must come from the
        // log code. The old mask is kept for TearDown.
        m_umask = ::umask(0);
    }
    void TearDown() override { ::umask(m_umask); }
    fs::path logFile() const { return DeviceRoot::map(SystemLog::filePath); }

    TemporaryDeviceRoot m_root;
    TemporaryFolder m_outside;
    mode_t m_umask { 0 };
};

TEST_F(SystemLogFile, IsMadeForItsOwnerAloneWhateverTheUmask)
{
    NSLog("the first line");
    EXPECT_EQ(modeOf(logFile()), 0600u);
    EXPECT_NE(contents(logFile()).find("the first line"), std::string::npos);
}

// A log left readable by an earlier run is made the owner's again at the next line.
TEST_F(SystemLogFile, AnOpenLogIsClosedToOthers)
{
    std::ofstream(logFile()) << "earlier\n";
    fs::permissions(logFile(), fs::perms(0644));
    NSLog("a later line");
    EXPECT_EQ(modeOf(logFile()), 0600u);
    EXPECT_NE(contents(logFile()).find("a later line"), std::string::npos);
}

// A link in the log's place would carry the pattern wherever it leads; a FIFO would block.
TEST_F(SystemLogFile, NeverWritesThroughALinkOrIntoAFIFO)
{
    fs::path victim = m_outside.path() / "victim";
    std::ofstream(victim) << "x";
    // The link takes the log's path, so a write through it would change the victim outside the
    // device root.
    fs::create_symlink(victim, logFile());
    NSLog("the pattern is 14789");
    EXPECT_EQ(contents(victim), "x");

    fs::remove(logFile());
    ASSERT_TRUE(FileSystem::makeFifo(SystemLog::filePath));
    NSLog("the pattern is 14789");
    // Opening a FIFO for writing blocks until a reader opens it, so reaching this check shows
    // NSLog never opened it, and the FIFO is left in place.
    EXPECT_TRUE(fs::is_fifo(logFile()));
}

// The environment of one row, put back afterwards.
class Environment {
public:
    Environment(const char* name, const char* value)
        : m_name(name)
    {
        // getenv's pointer may not survive setenv or unsetenv, so the old value is copied first.
        if (const char* old = std::getenv(name))
            m_old = old;
        // A null value means the row runs with the variable unset.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // This points at the caller's string, which must outlive the object; every row passes a
    // literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

struct KeptFolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    // nullptr: refused.
    const char* folder;
};
void PrintTo(const KeptFolderCase& row, std::ostream* out) { *out << row.name; }

class KeptDeviceFolder : public ::testing::TestWithParam<KeptFolderCase> { };

TEST_P(KeptDeviceFolder, FollowsTheXDGRulesOrRefuses)
{
    auto& c = GetParam();
    Environment data("XDG_DATA_HOME", c.xdgDataHome);
    Environment home("HOME", c.home);
    std::string why;
    auto folder = DeviceRoot::keptFolder("quillmoor/device", why);
    if (!c.folder) {
        EXPECT_FALSE(folder);
        // A refusal explains itself and names the --root option as the way out.
        EXPECT_NE(why.find("--root"), std::string::npos) << why;
        return;
    }
    ASSERT_TRUE(folder) << why;
    EXPECT_EQ(*folder, c.folder);
}

// XDG_DATA_HOME counts only when it is absolute and non-empty, and then the name goes straight
// under it. Otherwise an absolute HOME gives HOME/.local/share/quillmoor/device, as in
// /home/u/.local/share/quillmoor/device.
INSTANTIATE_TEST_SUITE_P(DeviceRoot, KeptDeviceFolder,
    ::testing::Values(KeptFolderCase { "DataHomeFirst", "/data", "/home/u", "/data/quillmoor/device" },
        KeptFolderCase { "HomeWithoutDataHome", nullptr, "/home/u", "/home/u/.local/share/quillmoor/device" },
        KeptFolderCase { "EmptyDataHomeIgnored", "", "/home/u", "/home/u/.local/share/quillmoor/device" },
        KeptFolderCase { "RelativeDataHomeIgnored", "data", "/home/u", "/home/u/.local/share/quillmoor/device" },
        KeptFolderCase { "NeitherRefused", nullptr, nullptr, nullptr },
        KeptFolderCase { "RelativeDataHomeAndNoHomeRefused", "data", nullptr, nullptr },
        KeptFolderCase { "RelativeHomeRefused", nullptr, "home", nullptr },
        KeptFolderCase { "EmptyHomeRefused", "", "", nullptr }),
    [](const auto& param) { return std::string(param.param.name); });

// A device root holds the stores, the pattern and the log: its owner's alone, and never a folder
// that someone else put there for it.
TEST(DeviceRootFolder, IsMadeOrKeptForItsOwnerAlone)
{
    TemporaryFolder parent;
    std::string why;
    fs::path fresh = parent.path() / "new/device";
    // The missing parent folder "new" is made as well, and the root ends at 0700.
    ASSERT_TRUE(DeviceRoot::prepare(fresh.string(), why)) << why;
    EXPECT_EQ(modeOf(fresh), 0700u);

    fs::path open = parent.path() / "open";
    fs::create_directory(open);
    // An existing folder open to all is kept but narrowed to 0700.
    fs::permissions(open, fs::perms(0777));
    ASSERT_TRUE(DeviceRoot::prepare(open.string(), why)) << why;
    EXPECT_EQ(modeOf(open), 0700u);

    fs::path link = parent.path() / "link";
    fs::create_directory_symlink(open, link);
    // A link is refused even though it leads to a good folder, and so is a plain file. why is
    // checked only for the file's refusal.
    EXPECT_FALSE(DeviceRoot::prepare(link.string(), why));
    std::ofstream(parent.path() / "file") << "x";
    EXPECT_FALSE(DeviceRoot::prepare((parent.path() / "file").string(), why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

}
