// The files quillmoor play writes or removes for a person: the recording, and a device root
// that --fresh removes.
#include "sim/DeviceInstall.h"
#include "tests/unit/TemporaryFolder.h"
#include "window/SessionRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SessionRecord, WritesEachLineAtOnceInOrder0600)
{
    TemporaryFolder folder("quillmoor-record");
    auto path = folder.path() / "session.qms";
    std::ofstream(path) << "an older file, readable by all\n";
    fs::permissions(path, fs::perms(0644));
    std::string why;
    auto record = SessionRecord::open(path, why);
    ASSERT_TRUE(record) << why;
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    record->line("springboard touch up 1,2");
    // On disk already: a crash from here on loses nothing.
    EXPECT_NE(contents(path).find("springboard touch up 1,2\n"), std::string::npos);
    EXPECT_EQ(contents(path).find("older"), std::string::npos);
    auto place = record->reserve();
    record->line("springboard touch down 3,4");
    // Held back behind the place until the answer comes.
    EXPECT_EQ(contents(path).find("touch down"), std::string::npos);
    record->fill(place, "springboard expect lock none");
    auto text = contents(path);
    EXPECT_LT(text.find("expect lock none"), text.find("touch down 3,4"));
}

TEST(SessionRecord, RefusesALinkAndWhatIsNoFile)
{
    TemporaryFolder folder("quillmoor-record");
    auto victim = folder.path() / "victim";
    std::ofstream(victim) << "mine\n";
    fs::create_symlink(victim, folder.path() / "link.qms");
    std::string why;
    EXPECT_FALSE(SessionRecord::open(folder.path() / "link.qms", why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_EQ(contents(victim), "mine\n");
    EXPECT_FALSE(SessionRecord::open(folder.path(), why));
}

TEST(RemoveDevice, OnlyAMarkedFolderAndNeverThroughALink)
{
    TemporaryFolder folder("quillmoor-fresh");
    std::string why;
    // A folder of the user's: kept whole, the refusal names it.
    auto mine = folder.path() / "mine";
    fs::create_directories(mine);
    std::ofstream(mine / "letter.txt") << "keep me\n";
    EXPECT_FALSE(DeviceInstall::removeDevice(mine, why));
    EXPECT_NE(why.find(mine.string()), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(mine / "letter.txt"));
    // A link to a device is no device of its own.
    auto device = folder.path() / "device";
    fs::create_directories(device / "var");
    std::ofstream(device / DeviceInstall::markerName) << "\n";
    fs::create_directory_symlink(device, folder.path() / "link");
    EXPECT_FALSE(DeviceInstall::removeDevice(folder.path() / "link", why));
    EXPECT_TRUE(fs::exists(device / DeviceInstall::markerName));
    // A marked device goes; a link inside it goes as a link, what it points to stays.
    fs::create_directory_symlink(mine, device / "var/out");
    EXPECT_TRUE(DeviceInstall::removeDevice(device, why)) << why;
    EXPECT_FALSE(fs::exists(device));
    EXPECT_TRUE(fs::exists(mine / "letter.txt"));
    // Nothing there: nothing to remove.
    EXPECT_TRUE(DeviceInstall::removeDevice(device, why));
}

TEST(RemoveDevice, OnlyANewOrEmptyFolderIsMarkedWhenLaidOut)
{
    TemporaryFolder folder("quillmoor-fresh");
    auto mine = folder.path() / "mine";
    fs::create_directories(mine);
    std::ofstream(mine / "letter.txt") << "keep me\n";
    DeviceInstall::install(mine, folder.path() / "no-prefix");
    DeviceInstall::install(folder.path() / "new", folder.path() / "no-prefix");
    EXPECT_FALSE(fs::exists(mine / DeviceInstall::markerName));
    EXPECT_TRUE(fs::exists(folder.path() / "new" / DeviceInstall::markerName));
}

}
