// The window's frame after raw touches, against the host's own snapshot of the same screen:
// whatever a lift pushes, presents or alerts must be in the frame the window shows, pixel for
// pixel, with no further line.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/unit/TemporaryFolder.h"
#include "window/LiveDevice.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
    double x;
    double y;
};

struct Road {
    const char* name;
    // Finger lifts in order, from the home screen; the frame is checked after each.
    std::vector<Point> taps;
};

constexpr Point notes { 57, 617 };
constexpr Point settings { 318, 617 };
constexpr Point lockOptions { 187, 136 };

const Road roads[] {
    // The home screen presents the pattern lock over Notes; a wrong drawing shows its error.
    { "springboard_present", { notes } },
    { "springboard_change_after_touch", { notes, { 66, 154 } } },
    { "settings_launch", { settings } },
    { "settings_push", { settings, lockOptions } },
    { "settings_alert", { settings, { 187, 317 } } },
    { "settings_present", { settings, lockOptions, { 187, 391 } } },
    { "settings_action_sheet", { settings, lockOptions, { 187, 435 } } },
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class LiveFrames : public testing::TestWithParam<Road> { };

TEST_P(LiveFrames, FrameAfterRawTouchesIsTheHostsSnapshot)
{
    std::string savedRoot = DeviceRoot::path();
    TemporaryFolder folder("quillmoor-live");
    {
        LiveDevice::Options options;
        options.root = folder.path() / "device";
        options.hostFolder = QUILLMOOR_HOST_FOLDER;
        options.scale = 2;
        LiveDevice device(options);
        std::string why;
        ASSERT_TRUE(device.start(why)) << why;
        PlistDictionary store { { "AllLockOn", "yes" }, { "AppLockLanguage", "1" }, { "CirclePassWordOn", "yes" }, { "CirclePassWord", "14789" },
            { "com.example.notes", true } };
        ASSERT_TRUE(PropertyList::writeToFile(store, "/var/mobile/Library/Preferences/com.apple.quillmoor.plist"));
        int step = 0;
        for (auto [x, y] : GetParam().taps) {
            SCOPED_TRACE("tap " + std::to_string(++step));
            device.touch(LiveDevice::Phase::Down, x, y);
            device.touch(LiveDevice::Phase::Up, x, y);
            ASSERT_TRUE(device.settle());
            auto shown = device.frontFrame();
            ASSERT_NE(shown.pixels, nullptr);
            auto path = folder.path() / ("snapshot-" + std::to_string(step) + ".png");
            bool written = false;
            device.sendUnrecorded(device.frontName(), "snapshot " + path.string(), [&](bool ok, const std::string&) { written = ok; });
            ASSERT_TRUE(device.settle());
            ASSERT_TRUE(written);
            // The snapshot changed nothing: the window's frame is still the one it had.
            ASSERT_EQ(device.frontFrame().pixels, shown.pixels);
            cairo_surface_t* snapshot = cairo_image_surface_create_from_png(path.c_str());
            ASSERT_EQ(cairo_surface_status(snapshot), CAIRO_STATUS_SUCCESS);
            ASSERT_EQ(cairo_image_surface_get_width(snapshot), shown.width);
            ASSERT_EQ(cairo_image_surface_get_height(snapshot), shown.height);
            int stride = cairo_image_surface_get_stride(snapshot);
            const unsigned char* data = cairo_image_surface_get_data(snapshot);
            int differing = 0;
            for (int row = 0; row < shown.height; ++row)
                differing += std::memcmp(data + static_cast<size_t>(row) * stride, shown.pixels + static_cast<size_t>(row) * shown.width * 4,
                                 static_cast<size_t>(shown.width) * 4)
                    != 0;
            cairo_surface_destroy(snapshot);
            EXPECT_EQ(differing, 0) << "rows of the window's frame differ from the snapshot";
        }
    }
    DeviceRoot::setPath(savedRoot);
}

INSTANTIATE_TEST_SUITE_P(Roads, LiveFrames, testing::ValuesIn(roads), [](const auto& row) { return std::string(row.param.name); });

}
