/*
 * Checks that NSBundle::bundleForAddress maps an address inside a loaded library to that file's
 * folder, found here through an object the platform library created. With a device root set, the
 * same bundle is reported as a path under that root. Addresses on the stack or null, and resources
 * that are missing or empty, give nothing.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/UIApplication.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The platform library is a loaded file like a settings bundle; an object it made places it.
const void* platformAddress() { return &UIApplication::sharedApplication(); }

// Host paths unless a test sets a device root itself, whatever the tests before it left.
struct NSBundleTest : ::testing::Test {
    // The device root is process-wide; an empty path means host paths.
    void SetUp() override { DeviceRoot::setPath(""); }
    void TearDown() override { DeviceRoot::setPath(""); }
};

TEST_F(NSBundleTest, TheBundleOfAnAddressIsTheFolderOfItsLoadedFile)
{
    auto bundle = NSBundle::bundleForAddress(platformAddress());
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(bundle->bundlePath()) / "libQuillmoorPlatform.so"));
    EXPECT_TRUE(bundle->pathForResource("libQuillmoorPlatform.so"));
}

TEST_F(NSBundleTest, InsideTheDeviceRootTheBundlePathIsADevicePath)
{
    auto hostFolder = std::filesystem::path(NSBundle::bundleForAddress(platformAddress())->bundlePath());
    // The root becomes the parent of the bundle's folder: a folder /x/build/lib with root /x/build
    // is reported as /lib.
    DeviceRoot::setPath(hostFolder.parent_path().string());
    auto bundle = NSBundle::bundleForAddress(platformAddress());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->bundlePath(), "/" + hostFolder.filename().string());
    auto resource = bundle->pathForResource("libQuillmoorPlatform.so");
    ASSERT_TRUE(resource);
    EXPECT_EQ(*resource, bundle->bundlePath() + "/libQuillmoorPlatform.so");
}

TEST_F(NSBundleTest, MissingResourcesAndUnplacedAddressesGiveNothing)
{
    int onTheStack = 0;
    // A stack address and null fall in no loaded file.
    EXPECT_EQ(NSBundle::bundleForAddress(&onTheStack), nullptr);
    EXPECT_EQ(NSBundle::bundleForAddress(nullptr), nullptr);
    NSBundle bundle(std::filesystem::temp_directory_path().string());
    EXPECT_FALSE(bundle.pathForResource("no-such-picture.png"));
    EXPECT_FALSE(bundle.pathForResource(""));
    // A name that climbs out of the bundle folder gives nothing.
    EXPECT_FALSE(bundle.pathForResource("../etc/passwd"));
}

}
