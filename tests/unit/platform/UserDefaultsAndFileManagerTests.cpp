/*
 * Checks NSUserDefaults and NSFileManager against a temporary device root. For defaults it checks
 * that each change lands at once in the application's own plist file, that reads follow that file
 * even when another writer changed it, and how unreadable files and failed writes are reported.
 * For the file manager it checks creating, listing and removing paths, the error text for a
 * missing item, and that paths cannot climb out of the root.
 */
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

class UserDefaults : public ::testing::Test {
protected:
    // standardUserDefaults is one shared object, so every test sets the identifier that picks its
    // file.
    void SetUp() override { NSUserDefaults::setApplicationIdentifier("com.apple.Preferences"); }

    static std::shared_ptr<const PlistDictionary> file()
    {
        return PropertyList::dictionaryWithContentsOfFile("/var/mobile/Library/Preferences/com.apple.Preferences.plist");
    }

    TemporaryDeviceRoot m_root;
    NSUserDefaults& m_defaults { NSUserDefaults::standardUserDefaults() };
};

TEST_F(UserDefaults, aChangeIsInTheHostsOwnFileAtOnce)
{
    m_defaults.setObject("1234", "password");
    ASSERT_NE(file(), nullptr);
    // No synchronize call is needed: setObject alone has already written the file.
    EXPECT_EQ(*file(), (PlistDictionary { { "password", "1234" } }));
    EXPECT_EQ(m_defaults.stringForKey("password"), "1234");
    auto text = FileSystem::readFile(m_defaults.path());
    EXPECT_TRUE(text && text->starts_with("<?xml"));
}

TEST_F(UserDefaults, readsSeeWhatAnotherWriterPutInTheFile)
{
    m_defaults.setObject("old", "password");
    // Another writer replaces the file; the next read must return its value, not the one set
    // earlier.
    ASSERT_TRUE(PropertyList::writeToFile({ { "password", "new" } }, m_defaults.path()));
    EXPECT_EQ(m_defaults.stringForKey("password"), "new");
}

TEST_F(UserDefaults, removingAKeyKeepsTheOthers)
{
    m_defaults.setObject("1234", "password");
    m_defaults.setObject(true, "other");
    m_defaults.removeObjectForKey("password");
    EXPECT_FALSE(m_defaults.objectForKey("password"));
    EXPECT_EQ(m_defaults.objectForKey("other"), PlistValue(true));
    EXPECT_TRUE(m_defaults.synchronize());
}

TEST_F(UserDefaults, stringsOfOtherTypesAreThePlatformsTexts)
{
    m_defaults.setObject(42, "integer");
    m_defaults.setObject(true, "boolean");
    m_defaults.setObject(PlistData { { 1 } }, "data");
    EXPECT_EQ(m_defaults.stringForKey("integer"), "42");
    // A boolean reads back as "1". Data has no string form, so it gives nullopt, just like a
    // missing key.
    EXPECT_EQ(m_defaults.stringForKey("boolean"), "1");
    EXPECT_EQ(m_defaults.stringForKey("data"), std::nullopt);
    EXPECT_EQ(m_defaults.stringForKey("missing"), std::nullopt);
}

TEST_F(UserDefaults, eachApplicationHasItsOwnFile)
{
    m_defaults.setObject("settings", "who");
    // Switching the identifier moves the same shared object to another file, where the key set
    // before is absent.
    NSUserDefaults::setApplicationIdentifier("com.apple.springboard");
    EXPECT_EQ(m_defaults.path(), "/var/mobile/Library/Preferences/com.apple.springboard.plist");
    EXPECT_FALSE(m_defaults.objectForKey("who"));
}

TEST_F(UserDefaults, anUnreadableFileReadsAsEmptyAndIsReplacedOnWrite)
{
    FileSystem::createDirectory("/var/mobile/Library/Preferences", true);
    ASSERT_TRUE(FileSystem::writeFileAtomically(m_defaults.path(), "garbage"));
    EXPECT_FALSE(m_defaults.objectForKey("password"));
    // A file that cannot be parsed reads as empty, and synchronize reports false.
    EXPECT_FALSE(m_defaults.synchronize());
    // Writing then replaces the garbage with a readable file.
    m_defaults.setObject("1234", "password");
    EXPECT_EQ(m_defaults.stringForKey("password"), "1234");
}

TEST_F(UserDefaults, aChangeThatCannotBeWrittenIsReportedUntilOneIs)
{
    m_defaults.setObject("old", "password");
    // From here every write fails as if the disk were full.
    FileSystem::setWriteFault(FileSystem::WriteFault::NoSpace);
    m_defaults.setObject("new", "password");
    EXPECT_FALSE(m_defaults.synchronize());
    m_defaults.removeObjectForKey("password");
    // The failed change is still reported by synchronize after the next, also failing, change.
    EXPECT_FALSE(m_defaults.synchronize());
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    // With writes working again, the file still holds "old", and reads follow the file.
    EXPECT_EQ(m_defaults.stringForKey("password"), "old");
    m_defaults.removeObjectForKey("password");
    // Once a change is written, synchronize reports success again.
    EXPECT_TRUE(m_defaults.synchronize());
    EXPECT_FALSE(m_defaults.objectForKey("password"));
}

class FileManager : public ::testing::Test {
protected:
    TemporaryDeviceRoot m_root;
    NSFileManager& m_manager { NSFileManager::defaultManager() };
};

TEST_F(FileManager, createsDirectoriesWithOrWithoutParents)
{
    // Fails without intermediate directories because /var/mobile does not exist yet.
    EXPECT_FALSE(m_manager.createDirectoryAtPath("/var/mobile/Pictures", false));
    EXPECT_TRUE(m_manager.createDirectoryAtPath("/var/mobile/Pictures", true));
    // Creating a directory that already exists still succeeds.
    EXPECT_TRUE(m_manager.createDirectoryAtPath("/var/mobile/Pictures", true));
    // A directory counts as executable; a missing path does not.
    EXPECT_TRUE(m_manager.isExecutableFileAtPath("/var/mobile/Pictures"));
    EXPECT_FALSE(m_manager.isExecutableFileAtPath("/var/mobile/Other"));
    EXPECT_TRUE(m_manager.fileExistsAtPath("/var/mobile"));
}

TEST_F(FileManager, removingWhatIsNotThereGivesTheReason)
{
    std::string error;
    EXPECT_FALSE(m_manager.removeItemAtPath("/var/mobile/picture.png", &error));
    // The message names only the last path component, in curly quotes.
    EXPECT_EQ(error, "“picture.png” couldn’t be removed because it doesn’t exist.");
}

TEST_F(FileManager, removesFilesAndWholeDirectories)
{
    m_manager.createDirectoryAtPath("/var/mobile/Pictures/Inner", true);
    ASSERT_TRUE(FileSystem::writeFileAtomically("/var/mobile/Pictures/b.png", "b"));
    ASSERT_TRUE(FileSystem::writeFileAtomically("/var/mobile/Pictures/a.png", "a"));
    // The listing is sorted and includes directories, even though b.png was written first.
    EXPECT_EQ(m_manager.contentsOfDirectoryAtPath("/var/mobile/Pictures"), (std::vector<std::string> { "Inner", "a.png", "b.png" }));
    std::string error;
    EXPECT_TRUE(m_manager.removeItemAtPath("/var/mobile/Pictures/a.png", &error));
    EXPECT_TRUE(error.empty());
    // A directory is removed along with everything in it.
    EXPECT_TRUE(m_manager.removeItemAtPath("/var/mobile/Pictures"));
    EXPECT_FALSE(m_manager.fileExistsAtPath("/var/mobile/Pictures"));
    EXPECT_EQ(m_manager.contentsOfDirectoryAtPath("/var/mobile/Pictures"), std::nullopt);
}

TEST_F(FileManager, pathsNeverClimbOutOfTheDeviceRoot)
{
    ASSERT_TRUE(FileSystem::writeFileAtomically("/inside.txt", "x"));
    // ".." past the device root stays at the root, so the path still finds the file inside it.
    EXPECT_TRUE(m_manager.fileExistsAtPath("/var/../../../inside.txt"));
    EXPECT_EQ(DeviceRoot::map("/../../etc/passwd"), m_root.path() + "/etc/passwd");
}

}
