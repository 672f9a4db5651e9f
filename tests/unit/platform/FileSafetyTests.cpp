/*
 * Checks the file layer's guards on reading and writing, with each test running against a fresh
 * TemporaryDeviceRoot whose preferences folder SetUp creates. Device paths such as "/good" are
 * mapped under that root by FileSystem, while calls that bypass FileSystem (stat, chmod, open,
 * flock) map them first through host(). The read tests walk tables of a path and its expected
 * refusal. The other tests cover a property-list store that is refused once per new reason,
 * owner-only modes under any umask, and the sweeping of unlocked temporary files left beside a
 * target.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view folder = "/var/mobile/Library/Preferences";
const std::string storePath = std::string(folder) + "/com.example.store.plist";
// A valid serialized store, used to repair the store after a refusal and as ordinary content for
// writes.
const std::string goodStore = PropertyList::serializeXML(PlistDictionary { { "AllLockOn", "yes" } });

std::string host(std::string_view devicePath) { return DeviceRoot::map(devicePath); }

mode_t permissions(std::string_view devicePath)
{
    // Zero-initialised, so a failed stat yields mode 0, which matches neither 0600 nor 0644.
    struct stat st { };
    ::stat(host(devicePath).c_str(), &st);
    // Drops the file-type bits and keeps the permission, setuid, setgid and sticky bits.
    return st.st_mode & 07777;
}

class FileSafety : public ::testing::Test {
protected:
    // m_root is already constructed when SetUp runs, so the folder is made under the temporary
    // root.
    void SetUp() override { ASSERT_TRUE(FileSystem::createDirectory(folder, true)); }
    TemporaryDeviceRoot m_root;
};

// A FIFO with no writer would block an ordinary open for ever: this test would hang.
TEST_F(FileSafety, onlyARegularFileWithinTheLimitIsRead)
{
    ASSERT_TRUE(FileSystem::writeFileAtomically("/good", "0123456789"));
    // Eleven bytes, one over the limit of 10 that the table's reads pass.
    ASSERT_TRUE(FileSystem::writeFileAtomically("/big", "0123456789A"));
    ASSERT_TRUE(FileSystem::makeFifo("/fifo"));
    ASSERT_TRUE(FileSystem::makeSymbolicLink("/link", "/good"));
    ASSERT_TRUE(FileSystem::makeSymbolicLink("/dangling", "/nowhere"));
    // Refused as SymbolicLink like "/link" and "/dangling", so the refusal does not depend on
    // whether or where the link points.
    ASSERT_TRUE(FileSystem::makeSymbolicLink("/device", "/dev/zero"));
    ASSERT_TRUE(FileSystem::createDirectory("/folder", false));
    using enum FileSystem::ReadRefusal;
    const std::vector<std::pair<const char*, std::optional<FileSystem::ReadRefusal>>> rows {
        { "/good", std::nullopt },
        { "/big", TooLarge },
        { "/fifo", NotRegularFile },
        { "/link", SymbolicLink },
        { "/dangling", SymbolicLink },
        { "/device", SymbolicLink },
        { "/folder", NotRegularFile },
        { "/missing", Missing },
    };
    for (const auto& [path, refusal] : rows) {
        SCOPED_TRACE(path);
        // The limit equals the size of "/good" exactly, so a file of exactly the limit is
        // accepted.
        auto read = FileSystem::readRegularFile(path, 10);
        EXPECT_EQ(read.refusal, refusal);
        // A refused read always leaves bytes empty, even when the file had content.
        EXPECT_EQ(read.bytes, refusal ? "" : "0123456789");
    }
}

// A scenario's own files may be links, but a FIFO (behind a link too), a huge file or a name
// that the system would cut at a NUL byte is still turned away.
TEST_F(FileSafety, aLocalFileIsReadWithTheSameGuardsThroughALink)
{
    ASSERT_TRUE(FileSystem::writeFileAtomically("/good", "0123456789"));
    ASSERT_TRUE(FileSystem::writeFileAtomically("/big", "0123456789A"));
    ASSERT_TRUE(FileSystem::makeFifo("/fifo"));
    ASSERT_TRUE(FileSystem::makeSymbolicLink("/link", "/good"));
    ASSERT_TRUE(FileSystem::makeSymbolicLink("/fifo-link", "/fifo"));
    using enum FileSystem::ReadRefusal;
    const std::vector<std::pair<std::string, std::optional<FileSystem::ReadRefusal>>> rows {
        { "/good", std::nullopt },
        { "/link", std::nullopt },
        { "/big", TooLarge },
        { "/fifo", NotRegularFile },
        { "/fifo-link", NotRegularFile },
        { "/missing", Missing },
        { std::string("/good\0.jpg", 10), Missing },
    };
    for (const auto& [path, refusal] : rows) {
        SCOPED_TRACE(path);
        // This reader takes a host path, and unlike readRegularFile it follows "/link" to its
        // regular target, yet still refuses "/fifo-link" as NotRegularFile.
        auto read = FileSystem::readLocalRegularFile(host(path), 10);
        EXPECT_EQ(read.refusal, refusal);
        EXPECT_EQ(read.bytes, refusal ? "" : "0123456789");
    }
}

TEST_F(FileSafety, aRefusedStoreIsReportedOnceForEachTimeItIsMet)
{
    ASSERT_TRUE(FileSystem::makeFifo(storePath));
    auto first = PropertyList::readDictionary(storePath);
    EXPECT_EQ(first.dictionary, nullptr);
    EXPECT_EQ(first.refusal, "not a regular file");
    // The first refusal of this reason is new; the identical second read below is not.
    EXPECT_TRUE(first.isNewRefusal);
    auto second = PropertyList::readDictionary(storePath);
    EXPECT_EQ(second.refusal, "not a regular file");
    EXPECT_FALSE(second.isNewRefusal);

    ASSERT_TRUE(FileSystem::removeItem(storePath));
    ASSERT_TRUE(FileSystem::writeFileAtomically(storePath, goodStore));
    auto repaired = PropertyList::readDictionary(storePath);
    EXPECT_NE(repaired.dictionary, nullptr);
    EXPECT_EQ(repaired.refusal, "");

    // One byte over propertyListFileBytes, which the message shows is 4194304; after a good read
    // this different refusal counts as new again.
    ASSERT_TRUE(FileSystem::writeFileAtomically(storePath, std::string(ReadLimits::propertyListFileBytes + 1, ' ')));
    auto tooLarge = PropertyList::readDictionary(storePath);
    EXPECT_EQ(tooLarge.refusal, "larger than 4194304 bytes");
    EXPECT_TRUE(tooLarge.isNewRefusal);
    // A missing file carries no new refusal.
    EXPECT_FALSE(PropertyList::readDictionary("/var/mobile/missing.plist").isNewRefusal);
}

// The settings store holds the pattern and the Settings defaults the settings password.
TEST_F(FileSafety, secretFilesAreTheOwnersAloneWhateverTheUmask)
{
    // The expected modes are the same under all three masks, so the modes written do not follow
    // the umask.
    for (mode_t mask : { 0000, 0022, 0077 }) {
        SCOPED_TRACE(mask);
        mode_t previous = ::umask(mask);
        // Recreated each round so the store written under one mask does not carry its mode into
        // the next.
        ASSERT_TRUE(FileSystem::removeItem(folder));
        ASSERT_TRUE(FileSystem::createDirectory(folder, true));
        EXPECT_TRUE(PropertyList::writeToFile({ { "a", 1 } }, storePath, FileSystem::FileAccess::OwnerOnly));
        EXPECT_EQ(permissions(storePath), 0600u);
        // A file another writer left readable to all is made the owner's again at the next write.
        ::chmod(host(storePath).c_str(), 0644);
        EXPECT_TRUE(PropertyList::writeToFile({ { "a", 2 } }, storePath, FileSystem::FileAccess::OwnerOnly));
        EXPECT_EQ(permissions(storePath), 0600u);
        // No access argument: the default mode is 0644 even under mask 0077.
        EXPECT_TRUE(PropertyList::writeToFile({ { "a", 3 } }, "/var/mobile/shared.plist"));
        EXPECT_EQ(permissions("/var/mobile/shared.plist"), 0644u);
        NSUserDefaults::setApplicationIdentifier("com.example.defaults");
        NSUserDefaults::standardUserDefaults().setObject("secret", "password");
        EXPECT_EQ(permissions(NSUserDefaults::standardUserDefaults().path()), 0600u);
        ::umask(previous);
    }
}

TEST_F(FileSafety, aKilledWritersTemporaryFileGoesAtTheNextWriteOfTheSameFile)
{
    // Temporary names are derived from the target's name, so the store's leftovers share one
    // prefix and the other file's another.
    std::string prefix = std::string(folder) + "/" + FileSystem::temporaryPrefix("com.example.store.plist");
    std::string otherPrefix = std::string(folder) + "/" + FileSystem::temporaryPrefix("com.example.other.plist");
    ASSERT_TRUE(FileSystem::writeFileAtomically(prefix + "dead01", "half a sto"));
    ASSERT_TRUE(FileSystem::writeFileAtomically(prefix + "live01", "being writ"));
    ASSERT_TRUE(FileSystem::writeFileAtomically(otherPrefix + "dead02", "another fi"));
    // A writer still at work holds its temporary file locked; it must not lose it.
    int live = ::open(host(prefix + "live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // An exclusive lock marks "live01" as still in use by a writer.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // Writing the store removes only its own unlocked leftover; the locked one and the other
    // file's leftover stay.
    ASSERT_TRUE(FileSystem::writeFileAtomically(storePath, goodStore));
    EXPECT_FALSE(FileSystem::fileExists(prefix + "dead01"));
    EXPECT_TRUE(FileSystem::fileExists(prefix + "live01"));
    EXPECT_TRUE(FileSystem::fileExists(otherPrefix + "dead02"));
    ::close(live);
    // Once the lock is gone, the next write of the same file removes "live01" too.
    ASSERT_TRUE(FileSystem::writeFileAtomically(storePath, goodStore));
    EXPECT_FALSE(FileSystem::fileExists(prefix + "live01"));
}

}
