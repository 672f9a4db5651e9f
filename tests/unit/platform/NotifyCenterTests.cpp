#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotifyCenter.h"
#include "tests/unit/TemporaryDeviceRoot.h"
#include "tests/unit/TemporaryFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
