#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotifyCenter.h"
#include "tests/unit/TemporaryDeviceRoot.h"
#include "tests/unit/TemporaryFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* name = "com.example.changed";

void post(const char* what = name) { CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), what, nullptr, nullptr, true); }

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A FIFO outside the device root with a reader on it, as an observer elsewhere would have: a
// post that reached it could be read back.
class OutsideFIFO {
public:
    explicit OutsideFIFO(fs::path path)
        : m_path(std::move(path))
    {
        ::mkfifo(m_path.c_str(), 0600);
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~OutsideFIFO() { ::close(m_fd); }
    bool wasWritten() const
    {
        char byte;
        return ::read(m_fd, &byte, 1) > 0;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
    int m_fd { -1 };
};

class NotifyFolder : public ::testing::Test {
protected:
    fs::path deviceFolder() const { return fs::path(root.path()) / "var/run/notifyd"; }

    TemporaryDeviceRoot root;
    TemporaryFolder outside;
};

// Whatever stands under a channel's name, a post writes only into a FIFO: a link (which could
// lead out of the device root), a plain file or a folder is left alone.
TEST_F(NotifyFolder, PostWritesOnlyIntoFIFOs)
{
    fs::create_directories(deviceFolder());
    std::ofstream(outside.path() / "victim") << "x";
    OutsideFIFO outsideFIFO(outside.path() / "observer");
    fs::create_symlink(outside.path() / "victim", deviceFolder() / (std::string(name) + "@1"));
    fs::create_symlink(outsideFIFO.path(), deviceFolder() / (std::string(name) + "@2"));
    std::ofstream(deviceFolder() / (std::string(name) + "@3")) << "";
    fs::create_directory(deviceFolder() / (std::string(name) + "@4"));
    OutsideFIFO ownFIFO(deviceFolder() / (std::string(name) + "@5"));

    post();

    EXPECT_EQ(contents(outside.path() / "victim"), "x");
    EXPECT_FALSE(outsideFIFO.wasWritten());
    EXPECT_EQ(contents(deviceFolder() / (std::string(name) + "@3")), "");
    EXPECT_TRUE(ownFIFO.wasWritten());
}

// The folder itself, or a folder above it, being a link out of the device root: nothing is written there.
TEST_F(NotifyFolder, PostNeverFollowsTheFolderOutOfTheDeviceRoot)
{
    OutsideFIFO outsideFIFO(outside.path() / (std::string(name) + "@1"));
    fs::create_directories(deviceFolder().parent_path());
    fs::create_symlink(outside.path(), deviceFolder());
    post();
    EXPECT_FALSE(outsideFIFO.wasWritten());

    fs::remove(deviceFolder());
    fs::remove(deviceFolder().parent_path());
    fs::create_directories(outside.path() / "notifyd");
    OutsideFIFO deeperFIFO(outside.path() / "notifyd" / (std::string(name) + "@1"));
    fs::create_symlink(outside.path(), deviceFolder().parent_path());
    post();
    EXPECT_FALSE(deeperFIFO.wasWritten());
}

int g_deliveries = 0;
void countDelivery(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) { ++g_deliveries; }

// An observer whose folder is a plain file gets no channel, but is kept: a later try makes the
// channel once the folder can be had, and from then on posts arrive.
TEST_F(NotifyFolder, ObserverWithoutAFolderGetsItsChannelOnALaterTry)
{
    constexpr const char* pendingName = "com.example.pending";
    fs::create_directories(deviceFolder().parent_path());
    std::ofstream(deviceFolder()) << "not a folder";
    g_deliveries = 0;
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, countDelivery, pendingName, nullptr,
        CFNotificationSuspensionBehaviorDeliverImmediately);
    EXPECT_FALSE(NotifyCenter::openPendingChannels());
    post(pendingName);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(g_deliveries, 0);
    EXPECT_EQ(contents(deviceFolder()), "not a folder");

    fs::remove(deviceFolder());
    EXPECT_TRUE(NotifyCenter::openPendingChannels());
    EXPECT_FALSE(NotifyCenter::openPendingChannels());
    post(pendingName);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(g_deliveries, 1);
}

}

namespace {

std::map<std::string, int> g_deliveriesByName;
void countByName(CFNotificationCenterRef, void*, CFStringRef notification, const void*, CFDictionaryRef) { ++g_deliveriesByName[notification]; }

// Something arrives, so the main run loop serves a round.
void serveARound()
{
    RunLoop::main().dispatchAsync([] {});
    RunLoop::main().runUntilIdle();
}

struct LostChannelCase {
    const char* name;
    // Takes the observer's channel away, the way a stranger or a clean-up could.
    void (*loseChannel)(const fs::path& folder, const fs::path& fifo);
    // What stays in the folder afterwards besides the new channel: what was put there is never removed.
    bool leavesTheReplacement;
};
void PrintTo(const LostChannelCase& row, std::ostream* out) { *out << row.name; }

class LostChannel : public NotifyFolder, public ::testing::WithParamInterface<LostChannelCase> { };

// A channel gone from the folder is made again before the loop serves anything, and its observers
// are called once for the posts they may have missed; from then on posts arrive as before, and a round with the
// channel in place calls nobody.
TEST_P(LostChannel, IsMadeAgainAndItsObserversCalledOnce)
{
    std::string lostName = std::string("com.example.lost.") + GetParam().name;
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, countByName, lostName.c_str(), nullptr,
        CFNotificationSuspensionBehaviorDeliverImmediately);
    serveARound();
    fs::path fifo;
    for (auto& entry : fs::directory_iterator(deviceFolder()))
        if (entry.path().filename().string().starts_with(lostName + "@"))
            fifo = entry.path();
    ASSERT_FALSE(fifo.empty());
    g_deliveriesByName[lostName] = 0;

    GetParam().loseChannel(deviceFolder(), fifo);
    serveARound();
    EXPECT_EQ(g_deliveriesByName[lostName], 1);
    EXPECT_EQ(fs::exists(fifo), GetParam().leavesTheReplacement);
    serveARound();
    EXPECT_EQ(g_deliveriesByName[lostName], 1);

    post(lostName.c_str());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(g_deliveriesByName[lostName], 2);
}

INSTANTIATE_TEST_SUITE_P(NotifyFolder, LostChannel,
    ::testing::Values(LostChannelCase { "FolderRemoved", [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }, false },
        LostChannelCase { "FolderEmptied",
            [](const fs::path& folder, const fs::path&) {
                for (auto& entry : fs::directory_iterator(folder))
                    fs::remove(entry.path());
            },
            false },
        LostChannelCase { "FIFOReplaced",
            [](const fs::path&, const fs::path& fifo) {
                fs::remove(fifo);
                ::mkfifo(fifo.c_str(), 0600);
            },
            true },
        LostChannelCase { "FileInItsPlace",
            [](const fs::path&, const fs::path& fifo) {
                fs::remove(fifo);
                std::ofstream(fifo) << "planted";
            },
            true }),
    [](const auto& param) { return std::string(param.param.name); });

}
