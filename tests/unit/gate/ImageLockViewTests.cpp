/*
 * Drives the picture-lock view inside a simulated window. SetUp writes six 40x30 PNGs, lock1 to
 * lock6, each a grey of whiteness n / 10, plus an AppLockLanguage entry in the store. build
 * scripts the shuffle's draws before making the view, so the tile order is known, and it records
 * every judgement passed to the complete block in results. pick taps the centre of whichever tile
 * shows picture n, found through currentImagesOrder, and marked reads back the sorted numbers of
 * the selected tiles, so tests speak in picture numbers rather than positions.
 */
#include "tests/unit/LockScreenFixture.h"

#include "gate/ImageLockView.h"
#include "platform/foundation/Random.h"
#include "sim/KnownDevicePaths.h"

#include <fstream>

namespace {

class ImageLockViewTest : public LockScreenFixture {
protected:
    void SetUp() override
    {
        LockScreenFixture::SetUp();
        FileSystem::createDirectory(KnownDevicePaths::pictureFolder, true);
        for (int n = 1; n <= 6; ++n)
            writePicture(n);
        writeStore({ { "AppLockLanguage", "1" } });
    }
    void TearDown() override
    {
        Random::reset();
        LockScreenFixture::TearDown();
    }

    void writePicture(int n)
    {
        // Whiteness n / 10 lets a test tell pictures apart by one pixel: lock2 reads 0.2.
        auto picture = UIImage::imageWithColor(UIColor::colorWithWhite(n / 10.0, 1), { 40, 30 });
        ASSERT_TRUE(FileSystem::writeFileAtomically(path(n), picture->pngRepresentation()));
    }
    static std::string path(int n) { return std::string(KnownDevicePaths::pictureFolder) + "/lock" + std::to_string(n) + ".png"; }

    // Builds the view with the order given by the shuffle's draws (bounds 6, 5, 4, 3, 2).
    void build(std::vector<std::uint32_t> draws = { 5, 4, 3, 2, 1 })
    {
        Random::scriptDraws(std::move(draws));
        // The shuffle runs while the view is made, so the draws must be scripted before this line.
        lock = std::make_shared<ImageLockView>(window->bounds());
        window->addSubview(lock);
        lock->setCompleteBlock([this](bool right) { results.push_back(right); });
    }

    // Taps the tile that shows picture n.
    void pick(int n)
    {
        auto& order = lock->currentImagesOrder();
        auto at = std::find(order.begin(), order.end(), std::to_string(n)) - order.begin();
        // The tap point assumes the default 375x667 screen, where the panel's corner is at (37.5,
        // 183.5). Position 4 is column 1, row 1, so it is tapped at (187.5, 333.5).
        window->tap({ 37.5 + 100 * (at % 3) + 50, 183.5 + 100 * (at / 3) + 50 });
    }

    std::vector<int> marked() const
    {
        std::vector<int> numbers;
        for (auto& tile : lock->imageViewArray())
            if (tile->isSelected())
                numbers.push_back(std::stoi(lock->currentImagesOrder()[tile->tag()]));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::shared_ptr<ImageLockView> lock;
    std::vector<bool> results;
};

TEST_F(ImageLockViewTest, BuildsTheShuffledGridOnce)
{
    // All-zero draws rotate the order to 2..6 followed by 1, as the rules test traces.
    build({ 0, 0, 0, 0, 0 });
    EXPECT_EQ(lock->currentImagesOrder(), (std::vector<std::string> { "2", "3", "4", "5", "6", "1" }));
    EXPECT_EQ(lock->contentView()->frame(), CGRectMake(37.5, 183.5, 300, 250));
    EXPECT_EQ(lock->noticeLable()->frame(), CGRectMake(37.5, 40, 300, 40));
    EXPECT_EQ(lock->cancleBtn()->frame(), CGRectMake(157.5, 567, 60, 30));
    EXPECT_EQ(lock->noticeLable()->text(), "Please select 3 correct images");
    ASSERT_EQ(lock->imageViewArray().size(), 6u);
    for (long p = 0; p < 6; ++p) {
        auto& tile = lock->imageViewArray()[p];
        EXPECT_EQ(tile->tag(), p);
        EXPECT_EQ(tile->frame(), CGRectMake(100 * (p % 3), 100 * (p / 3), 100, 100));
        // 84 = 100 - 16 puts the 16-point selection icon in the tile's bottom-right corner.
        EXPECT_EQ(tile->selectedIcon()->frame(), CGRectMake(84, 84, 16, 16));
        ASSERT_TRUE(tile->image());
    }
    // The picture at position 0 is lock2.
    EXPECT_EQ(lock->imageViewArray()[0]->image()->pixelColorAt(0, 0), UIColor::colorWithWhite(0.2, 1));

    // The first two log lines list the picture paths and the shown order, with lock2 first here.
    std::ifstream log(DeviceRoot::map("/var/log/syslog"));
    std::string paths, order;
    std::getline(log, paths);
    std::getline(log, order);
    EXPECT_NE(paths.find("(\"/var/mobile/Library/Preferences/Quillmoor/lock2.png\", "), std::string::npos) << paths;
    EXPECT_NE(order.find("(2, 3, 4, 5, 6, 1)"), std::string::npos) << order;
}

TEST_F(ImageLockViewTest, TheThreeRightPicturesInAnyOrderPass)
{
    for (auto picks : { std::vector<int> { 1, 2, 3 }, { 3, 1, 2 }, { 2, 3, 1 } }) {
        results.clear();
        // With bounds 6 down to 2, these draws give 3, 1, 2, 0 and 1. They swap the order into 6,
        // 5, 1, 3, 2, 4, so pictures 1, 2 and 3 sit at positions 2, 4 and 3.
        build({ 3, 1, 2, 0, 1 });
        for (int n : picks)
            pick(n);
        EXPECT_EQ(results, std::vector<bool> { true });
        // Nothing else changes: the picks stay marked.
        EXPECT_EQ(marked(), (std::vector<int> { 1, 2, 3 }));
        // Each pass builds a new view, so the previous one is taken off the window first.
        lock->removeFromSuperview();
    }
}

TEST_F(ImageLockViewTest, AWrongPickIsToldClearedAndReported)
{
    // The default draws leave the order as 1 to 6.
    build();
    auto order = lock->currentImagesOrder();
    pick(1);
    pick(2);
    EXPECT_TRUE(results.empty());
    pick(5);
    EXPECT_EQ(results, std::vector<bool> { false });
    EXPECT_EQ(lock->noticeLable()->text(), "Picture selection error");
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(lock->selectImages().empty());
    // A wrong judgement clears the selection but keeps the tile order.
    EXPECT_EQ(lock->currentImagesOrder(), order);
    // The next attempt starts from nothing.
    pick(3);
    pick(1);
    pick(2);
    EXPECT_EQ(results, (std::vector<bool> { false, true }));
}

TEST_F(ImageLockViewTest, ATapOnAMarkedTileUnmarksIt)
{
    build();
    pick(4); // A
    pick(1); // B
    pick(4); // A again: unmarked
    EXPECT_EQ(marked(), std::vector<int> { 1 });
    pick(2); // C
    EXPECT_TRUE(results.empty());
    pick(3); // D: the judgement covers B, C and D
    EXPECT_EQ(results, std::vector<bool> { true });
}

TEST_F(ImageLockViewTest, RetryClearsTheMarksButNotTheErrorText)
{
    build();
    pick(4);
    pick(5);
    pick(6);
    pick(1);
    // This point is (150, 230) inside the panel, which falls within the reset button's frame at
    // (120, 215, 60, 30). The picks 4, 5 and 6 were judged wrong and left the error text; the
    // reset then clears only the mark on 1.
    window->tap({ 37.5 + 150, 183.5 + 230 });
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(lock->noticeLable()->text(), "Picture selection error");
}

TEST_F(ImageLockViewTest, AMissingPictureLeavesABlankTileThatStillCounts)
{
    // With the default order, pictures 2 and 3 sit at positions 1 and 2, one missing and one
    // unreadable. Both tiles end up with no image, yet they still count as picks.
    FileSystem::removeItem(path(2));
    std::ofstream(DeviceRoot::map(path(3))) << "not a picture";
    build();
    EXPECT_FALSE(lock->imageViewArray()[1]->image());
    EXPECT_FALSE(lock->imageViewArray()[2]->image());
    pick(1);
    pick(3);
    pick(4);
    EXPECT_EQ(results, std::vector<bool> { false });
    pick(1);
    pick(2);
    pick(3);
    EXPECT_EQ(results, (std::vector<bool> { false, true }));
}

TEST_F(ImageLockViewTest, CancelOnlyCallsTheOwner)
{
    build();
    pick(1);
    // (187.5, 582) is the centre of the cancel button: 157.5 + 30 and 567 + 15. With no cancel
    // block set, this tap changes nothing.
    window->tap({ 187.5, 582 });
    EXPECT_EQ(marked(), std::vector<int> { 1 });
    int cancels = 0;
    lock->setCancleBlock([&] { ++cancels; });
    window->tap({ 187.5, 582 });
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(marked(), std::vector<int> { 1 });
}

TEST_F(ImageLockViewTest, TallScreensLowerTheNotice)
{
    useScreen({ 375, 812 });
    build();
    EXPECT_EQ(lock->noticeLable()->frame(), CGRectMake(37.5, 74, 300, 40));
    EXPECT_EQ(lock->contentView()->frame(), CGRectMake(37.5, 256, 300, 250));
}

}
