/*
 * Checks UnlockTimeStore. unlockMoment turns a clock reading into whole seconds by truncating
 * toward zero and clamping to the 64-bit range; recordUnlock stores that moment per application
 * identifier, lastUnlock reads it back, and forgetAll empties the store. The file tests inject
 * read and write faults through FileSystem and check three things: lastUnlock answers nothing
 * rather than throwing, a failed forgetAll still forgets every unlock, and a later successful
 * write brings memory back. TearDown clears both faults so none leaks into a later test.
 */
#include "gate/UnlockTimeStore.h"
#include "platform/foundation/FileSystem.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
constexpr auto min64 = std::numeric_limits<std::int64_t>::min();

TEST(UnlockMoment, WholeSecondsTruncatedAndSaturated)
{
    struct Case {
        const char* name;
        double now;
        std::int64_t expected;
    };
    // The 64-bit range runs from -2^63 to 2^63 - 1, so -2^63 is held exactly while 2^63 is one
    // past the top and clamps. -1.5 truncates to -1, not down to -2, and a NaN has no side to
    // clamp to, so it reads 0.
    const Case cases[] = {
        { "a moment of today", 1767225600.75, 1767225600 },
        { "before 1970 truncates toward zero", -1.5, -1 },
        { "past 2038 stays whole", 4102444800.0, 4102444800 },
        { "far beyond 64 bits", 9.3e18, max64 },
        { "far below 64 bits", -9.3e18, min64 },
        { "2 to the 63rd, one past the top", 9223372036854775808.0, max64 },
        { "minus 2 to the 63rd, the bottom itself", -9223372036854775808.0, min64 },
        { "infinity", std::numeric_limits<double>::infinity(), max64 },
        { "minus infinity", -std::numeric_limits<double>::infinity(), min64 },
        { "not a number", std::nan(""), 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(UnlockTimeStore::unlockMoment(c.now), c.expected) << c.name;
}

class UnlockTimeStoreFiles : public ::testing::Test {
protected:
    // Fixture fields are built before SetUp runs, so root already exists when this folder is made.
    void SetUp() override { FileSystem::createDirectory("/var/mobile/Library/Preferences", true); }
    void TearDown() override
    {
        FileSystem::setReadFault(UnlockTimeStore::path, FileSystem::ReadFault::None);
        FileSystem::setWriteFault(FileSystem::WriteFault::None);
    }

    TemporaryDeviceRoot root;
};

TEST_F(UnlockTimeStoreFiles, AClockBeyondRangeStoresTheSaturatedMoment)
{
    // 9.3e18 lies past the largest 64-bit value, about 9.22e18, so the stored moment is the
    // clamped one.
    UnlockTimeStore::recordUnlock("com.example.notes", 9.3e18);
    UnlockTimeStore::recordUnlock("com.example.mail", -9.3e18);
    EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.notes"), max64);
    EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.mail"), min64);
}

// Memory running out while the file is read must not escape to the caller: no unlock is
// remembered then, and an unlock still gets written.
TEST_F(UnlockTimeStoreFiles, AReadThatRunsOutOfMemoryRemembersNothing)
{
    UnlockTimeStore::recordUnlock("com.example.notes", 1767225600);
    FileSystem::setReadFault(UnlockTimeStore::path, FileSystem::ReadFault::NoMemory);
    EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.notes"), std::nullopt);
    // This write happens while reads still fail, and it must still land, as the check after
    // clearing the fault shows.
    UnlockTimeStore::recordUnlock("com.example.mail", 1767225700);
    FileSystem::setReadFault(UnlockTimeStore::path, FileSystem::ReadFault::None);
    EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.mail"), 1767225700);
}

// The device lock forgets every unlock even when emptying the file fails in any way, memory
// running out included: the unlocks the file still holds spare nothing until a write goes
// through again.
TEST_F(UnlockTimeStoreFiles, ADeviceLockWhoseResetFailsStillForgetsEveryUnlock)
{
    FileSystem::createDirectory("/var/log", true);
    // Each pass records first with no fault set, so the second pass's ASSERT also shows that a
    // successful write restores memory after a failed forgetAll.
    for (auto fault : { FileSystem::WriteFault::NoSpace, FileSystem::WriteFault::NoMemory }) {
        SCOPED_TRACE(fault == FileSystem::WriteFault::NoMemory ? "no memory" : "no space");
        UnlockTimeStore::recordUnlock("com.example.notes", 1767225600);
        ASSERT_EQ(UnlockTimeStore::lastUnlock("com.example.notes"), 1767225600);
        FileSystem::setWriteFault(fault);
        EXPECT_NO_THROW(UnlockTimeStore::forgetAll());
        EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.notes"), std::nullopt);
        FileSystem::setWriteFault(FileSystem::WriteFault::None);
        EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.notes"), std::nullopt) << "until a write goes through";
    }
    UnlockTimeStore::recordUnlock("com.example.mail", 1767225700);
    EXPECT_EQ(UnlockTimeStore::lastUnlock("com.example.mail"), 1767225700);

    // The write that threw is logged, once.
    std::ifstream log(DeviceRoot::map("/var/log/syslog"));
    int logged = 0;
    // Each line adds at most one, so this counts matching lines, not matches.
    for (std::string line; std::getline(log, line);)
        logged += line.find("the unlock-time store could not be emptied") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

}
