#include "platform/foundation/FileSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIWindow.h"
#include "tests/unit/TemporaryFolder.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Picks : public UIImagePickerControllerDelegate {
public:
    void didFinishPickingMediaWithInfo(UIImagePickerController*, const UIImagePickerInfo& info) override
    {
        picked = std::dynamic_pointer_cast<UIImage>(info.at(UIImagePickerControllerOriginalImage));
    }
    std::shared_ptr<UIImage> picked;
};

// A library of 100 photos of 300 x 300 pixels, photo n red n / 100 bright, in a picker that
// fills a 375 x 667 window.
class PhotoPicker : public testing::Test {
protected:
    static constexpr int photos = 100;

    void SetUp() override
    {
        DeviceRoot::setPath(m_root.path().string());
        PictureCache::shared().clear();
        FileSystem::createDirectory(UIPhotoLibrary::directory, true);
        for (int n = 0; n < photos; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/IMG_%04d.PNG", UIPhotoLibrary::directory, n);
            auto photo = UIImage::imageWithColor(UIColor::colorWithRGBA(n / 100.0, 0, 0, 1), { 300, 300 });
            FileSystem::writeFileAtomically(name, UIImagePNGRepresentation(photo.get()));
        }
        // The cache keeps what a file gave only once its times are older than the clock's grain.
        std::this_thread::sleep_for(FileSystem::recentChangeWindow * 2);
        m_picker = std::make_shared<UIImagePickerController>();
        m_picker->setDelegate(&m_picks);
        m_window->setRootViewController(m_picker);
        UILayout::layoutTree(*m_window);
    }
    void TearDown() override { PictureCache::shared().clear(); }

    void drag(double fromY, double toY)
    {
        m_window->sendTouch(UITouchPhase::Began, { 180, fromY });
        for (int step = 1; step <= 10; ++step)
            m_window->sendTouch(UITouchPhase::Moved, { 180, fromY + (toY - fromY) * step / 10 });
        m_window->sendTouch(UITouchPhase::Ended, { 180, toY });
        UILayout::layoutTree(*m_window);
    }

    TemporaryFolder m_root { "quillmoor-picker-test" };
    std::shared_ptr<UIWindow> m_window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<UIImagePickerController> m_picker;
    Picks m_picks;
};

// The cells are 92 points square, 184 pixels at 2x: a thumbnail covering that box.
constexpr std::size_t thumbnailBytes = 184 * 184 * 4;

TEST_F(PhotoPicker, OnlyTheCellsInViewAreMadeAndDecoded)
{
    auto inView = m_picker->photoIndexesInView();
    ASSERT_FALSE(inView.empty());
    EXPECT_EQ(inView.front(), 0u);
    EXPECT_LT(inView.size(), 40u);
    EXPECT_EQ(PictureCache::shared().byteCount(), 0u) << "nothing is decoded before it is drawn";
    Renderer::render(*m_window);
    EXPECT_EQ(PictureCache::shared().byteCount(), inView.size() * thumbnailBytes);

    // A drag up scrolls: the rows that come into view are made and decoded when drawn.
    drag(600, 200);
    auto scrolled = m_picker->photoIndexesInView();
    ASSERT_FALSE(scrolled.empty());
    EXPECT_GT(scrolled.front(), 0u);
    EXPECT_LE(scrolled.size(), inView.size() + 4);
    Renderer::render(*m_window);
    std::size_t decoded = inView.size();
    for (size_t index : scrolled)
        decoded += index > inView.back();
    EXPECT_EQ(PictureCache::shared().byteCount(), decoded * thumbnailBytes);

    // Past the end, the grid stops at its last row.
    drag(600, -20000);
    EXPECT_EQ(m_picker->photoIndexesInView().back(), static_cast<size_t>(photos - 1));
}

TEST_F(PhotoPicker, ATapPicksThePhotoUnderIt)
{
    drag(600, 200);
    auto inView = m_picker->photoIndexesInView();
    ASSERT_FALSE(inView.empty());
    // Down the second column, below the bar, until a tap lands on a cell.
    for (double y = 100; y < 667 && !m_picks.picked; y += 20) {
        m_window->sendTouch(UITouchPhase::Began, { 140, y });
        m_window->sendTouch(UITouchPhase::Ended, { 140, y });
    }
    ASSERT_NE(m_picks.picked, nullptr);
    // A second-column photo: its index is 1 more than a multiple of 4.
    int index = static_cast<int>(std::lround(m_picks.picked->pixelColorAt(150, 150).red * 100));
    EXPECT_EQ(index % 4, 1);
    EXPECT_GE(static_cast<size_t>(index), inView.front());
    EXPECT_LE(static_cast<size_t>(index), inView.back());
}

}
