/*
 * Checks DeviceInstall::install, which fills a device root from a prefix: the payload folder's
 * files go into the root, the device's own files come from the system folder, and
 * var/mobile/Library/Preferences is made. Each test lays out a prefix, an empty root and an
 * outside folder inside one temporary folder, and the Result reports ok, an error and warnings. A
 * missing payload is only a warning. Links found in a kept root where payload items belong are
 * replaced, and nothing is written through them.
 */
#include "platform/foundation/FileSystem.h"
#include "sim/DeviceInstall.h"
#include "tests/unit/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A prefix with a payload and the stand-in device's files, a device root, and a folder outside
// the root that nothing may touch.
class DeviceInstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Payload files and system files hold distinct text, so each check shows which source a
        // copied file came from.
        write(payload() / "Library/QuillmoorImage/touchid.png", "payload picture");
        write(payload() / "Library/MobileSubstrate/DynamicLibraries/Quillmoor.plist", "payload filter");
        write(m_folder / "prefix" / QUILLMOOR_SYSTEM_DIR / "Applications/com.example.notes.app/Icon.png", "icon");
        write(outside() / "touchid.png", "not the device's");
        fs::create_directories(root());
    }

    void TearDown() override
    {
        DeviceRoot::setPath("");
    }

    fs::path payload() const { return m_folder / "prefix" / QUILLMOOR_PAYLOAD_DIR; }
    fs::path root() const { return m_folder / "root"; }
    fs::path outside() const { return m_folder / "outside"; }
    DeviceInstall::Result install() const { return DeviceInstall::install(root(), m_folder / "prefix"); }

private:
    // m_temporary is declared first, so it is built before m_folder reads its path.
    TemporaryFolder m_temporary { "quillmoor-install-test" };
    fs::path m_folder { m_temporary.path() };
};

TEST_F(DeviceInstallTest, TheRootHoldsThePayloadAndTheDevicesOwnFiles)
{
    auto result = install();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(contents(root() / "Library/QuillmoorImage/touchid.png"), "payload picture");
    EXPECT_EQ(contents(root() / "Library/MobileSubstrate/DynamicLibraries/Quillmoor.plist"), "payload filter");
    EXPECT_EQ(contents(root() / "Applications/com.example.notes.app/Icon.png"), "icon");
    // The preferences folder is made even though neither source holds it.
    EXPECT_TRUE(fs::is_directory(root() / "var/mobile/Library/Preferences"));
}

TEST_F(DeviceInstallTest, AnUnbuiltPayloadIsAWarningNotAFailure)
{
    // Only the payload is removed; the system files stay, and install still succeeds with one
    // warning.
    fs::remove_all(payload());
    auto result = install();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("is not built"), std::string::npos) << result.warnings[0];
}

// A kept device root may hold a link where a file or a folder of the payload belongs: it is
// replaced by the payload's file, and what it points to outside the root is left alone.
struct LinkCase {
    const char* name;
    const char* linkPath;
    const char* linkTarget;
};

class DeviceInstallLinks : public DeviceInstallTest, public testing::WithParamInterface<LinkCase> { };

TEST_P(DeviceInstallLinks, ALinkInTheRootIsReplacedNotFollowed)
{
    auto& row = GetParam();
    auto link = root() / row.linkPath;
    fs::create_directories(link.parent_path());
    // Targets are relative to the outside folder, and "." links to that folder itself. A write
    // followed through the FolderLinkedOutside link would land in outside/touchid.png, and one
    // through the ParentFolderLinkedOutside link would create outside/QuillmoorImage; the checks
    // below rule out both.
    fs::create_symlink(outside() / row.linkTarget, link);

    auto result = install();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(contents(outside() / "touchid.png"), "not the device's");
    EXPECT_FALSE(fs::exists(outside() / "QuillmoorImage"));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(contents(root() / "Library/QuillmoorImage/touchid.png"), "payload picture");
}

INSTANTIATE_TEST_SUITE_P(Install, DeviceInstallLinks,
    testing::Values(LinkCase { "FileLinkedOutside", "Library/QuillmoorImage/touchid.png", "touchid.png" },
        LinkCase { "FolderLinkedOutside", "Library/QuillmoorImage", "." },
        LinkCase { "ParentFolderLinkedOutside", "Library", "." },
        LinkCase { "DanglingLink", "Library/QuillmoorImage/touchid.png", "missing.png" }),
    [](const auto& row) { return std::string(row.param.name); });

}
