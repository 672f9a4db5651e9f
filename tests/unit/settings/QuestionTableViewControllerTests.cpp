/*
 * Exercises QuestionTableViewController in three ways: its Touch ID switch under an older
 * Foundation version, its handling of image-picker results, and two pure layout helpers checked
 * against worked tables. The OldSystem fixture swaps the global NSFoundationVersionNumber for the
 * 7.1 value and puts it back in TearDown, so later tests see the real value. Picking tests write
 * through KnownDevicePaths while a TemporaryDeviceRoot is in scope.
 */
#include "settings/QuestionTableViewController.h"

#include "tests/unit/TemporaryDeviceRoot.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FoundationVersion.h"
#include "platform/ui/UIViewQuery.h"
#include "platform/ui/UIWindow.h"
#include "sim/KnownDevicePaths.h"

#include <gtest/gtest.h>

namespace {

// Only an old system can be played here: the Touch ID switch's refusal shows as a toast.
struct OldSystem : ::testing::Test {
    void SetUp() override
    {
        // Saved first so TearDown can restore the global, which gtest runs even after a fatal
        // assertion.
        saved = NSFoundationVersionNumber;
        NSFoundationVersionNumber = NSFoundationVersionNumber_iOS_7_1;
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        controller = std::make_shared<QuestionTableViewController>();
        window->addSubview(controller->view());
    }
    void TearDown() override { NSFoundationVersionNumber = saved; }

    double saved { 0 };
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<QuestionTableViewController> controller;
};

TEST_F(OldSystem, TouchIDSwitchShowsTheToastAndGoesBackOff)
{
    auto faceID = controller->faceIDSwitchBtn();
    // The circle style is turned on first so that a refusal that went on into the exclusion
    // between the two styles would show up as that switch going off.
    controller->circleSwitchBtn()->setOn(true);
    faceID->setOn(true);
    faceID->sendActionsForControlEvents(UIControlEvents::ValueChanged);
    EXPECT_FALSE(faceID->isOn());
    // The other style is left alone: the refusal stops before the exclusion.
    EXPECT_TRUE(controller->circleSwitchBtn()->isOn());
    auto toast = UIViewQuery::findVisibleViewWithText(*window, "设备不支持Face ID及Touch ID");
    ASSERT_NE(toast, nullptr);
    // Requires the text to sit in a view whose class name contains Toast, so a plain label with
    // the same text would not pass.
    EXPECT_NE(toast->superview()->className().find("Toast"), std::string::npos);
}

}

namespace {

// A pick that yields no picture the encoder can take leaves the old background whole.
TEST(BackgroundPick, APickWithoutAnEncodablePictureKeepsTheOldBackground)
{
    TemporaryDeviceRoot root;
    FileSystem::createDirectory(KnownDevicePaths::pictureFolder, true);
    ASSERT_TRUE(FileSystem::writeFileAtomically(KnownDevicePaths::backgroundPicture, "old picture"));
    auto controller = std::make_shared<QuestionTableViewController>();
    auto picker = std::make_shared<UIImagePickerController>();
    // Three picks yield nothing usable: no info at all, an original image that is a bare NSObject,
    // and a null picker with a null image. None of them may touch the stored file.
    controller->didFinishPickingMediaWithInfo(picker.get(), {});
    controller->didFinishPickingMediaWithInfo(picker.get(), { { UIImagePickerControllerOriginalImage, std::make_shared<NSObject>() } });
    controller->didFinishPickingMediaWithInfo(nullptr, { { UIImagePickerControllerOriginalImage, nullptr } });
    EXPECT_EQ(FileSystem::readFile(KnownDevicePaths::backgroundPicture), "old picture");

    controller->didFinishPickingMediaWithInfo(picker.get(),
        { { UIImagePickerControllerOriginalImage, UIImage::imageWithColor(UIColor::redColor(), { 4, 4 }) } });
    auto written = UIImage::imageWithContentsOfFile(KnownDevicePaths::backgroundPicture);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->size(), (CGSize { 4, 4 }));
}

// A picked photo is stored at the least size that covers the screen in pixels, aspect kept and
// never cropped; a picture no larger than the screen keeps its own size.
TEST(BackgroundPixelSize, CoversTheScreenAtItsPixelScale)
{
    const struct {
        const char* name;
        int width, height;
        CGSize screen;
        double scale;
        std::pair<int, int> stored;
    } cases[] = {
        { "a 12-megapixel landscape photo on a 2x screen", 4032, 3024, { 375, 667 }, 2, { 1779, 1334 } },
        { "a 48-megapixel landscape photo", 8064, 6048, { 375, 667 }, 2, { 1779, 1334 } },
        { "a 48-megapixel photo held upright", 6048, 8064, { 375, 667 }, 2, { 1001, 1334 } },
        { "a 24-megapixel photo on a 3x screen", 6000, 4000, { 375, 812 }, 3, { 3654, 2436 } },
        { "a panorama: the height decides", 8000, 1500, { 375, 667 }, 2, { 7115, 1334 } },
        { "a tall strip: the width decides", 1000, 8000, { 375, 667 }, 2, { 750, 6000 } },
        { "exactly the screen is kept", 750, 1334, { 375, 667 }, 2, { 750, 1334 } },
        { "smaller than the screen is kept", 640, 480, { 375, 667 }, 2, { 640, 480 } },
        { "larger one way only is kept", 2000, 1000, { 375, 667 }, 2, { 2000, 1000 } },
    };
    // The stored size scales the picture by the larger of the two ratios of screen pixels to
    // picture, so both sides cover the screen. For 4032x3024 on 375x667 at 2x, the screen is
    // 750x1334 and the ratios are 0.186 and 0.441. Taking 0.441 gives 1778.7, rounded to 1779, by
    // 1334. A picture with either side no larger than the screen's is kept as it is.
    for (auto& c : cases)
        EXPECT_EQ(QuestionTableViewController::backgroundPixelSize(c.width, c.height, c.screen, c.scale), c.stored) << c.name;
}

// The memory-unlock field keeps its 100-point inset unless the row's title reaches past it.
TEST(MemoryUnlockField, StartsAfterATitleLongerThanItsInset)
{
    const struct {
        const char* name;
        double titleRight;
        double screenWidth;
        CGRect frame;
    } cases[] = {
        { "a short title keeps the inset", 60, 375, CGRectMake(100, 0, 187.5, 45) },
        { "a title ending just before the inset keeps it", 92, 375, CGRectMake(100, 0, 187.5, 45) },
        { "a longer title moves the field after it", 139, 375, CGRectMake(147, 0, 187.5, 45) },
        { "on a narrow screen the field stops at the row's margin", 139, 320, CGRectMake(147, 0, 157, 45) },
        { "a title filling the row leaves the field no width", 330, 320, CGRectMake(338, 0, 0, 45) },
    };
    // x is the larger of 100 and titleRight + 8, so 139 gives 147. The width is half the screen,
    // cut so the field ends 16 short of the screen's width and never below zero. At 320 wide and x
    // 147, that gives 320 - 16 - 147 = 157.
    for (auto& c : cases)
        EXPECT_EQ(QuestionTableViewController::memoryUnlockFieldFrame(c.titleRight, c.screenWidth), c.frame) << c.name;
}

}
