/*
 * Drives the pattern lock screen in set mode through real drags in a LockScreenFixture window,
 * with the fixture acting as the owner that receives every drawing. open() builds a screen and
 * wires its complete and cancel blocks, draw() turns dot numbers into drag points, and close()
 * tears the screen down from inside its own callback. The pending list outlives each screen, so a
 * second open() sees the pattern left by the first.
 */
#include "tests/unit/LockScreenFixture.h"

#include "shared/CirclLockViewController.h"
#include "shared/LanguageManager.h"

namespace {

// The settings bundle's pattern screen hands every drawing on; set mode is the presenter's
// callbacks. This owner plays the lock options screen's set mode over its pending list.
class CirclLockSetMode : public LockScreenFixture {
protected:
    void open()
    {
        closed = false;
        lock = std::make_shared<CirclLockViewController>();
        window->addSubview(lock->view());
        // The blocks capture only a weak reference, so they never keep the screen alive. Each
        // block locks its own strong copy before use, so close() can reset lock mid-callback while
        // the screen stays valid until the block returns.
        std::weak_ptr<CirclLockViewController> weakLock = lock;
        lock->setCompleteBlock([this, weakLock](const std::string& pattern) {
            forwarded.push_back(pattern);
            auto strong = weakLock.lock();
            if (!strong)
                return;
            // With nothing pending, the first drawing is kept and the notice asks for another. A
            // drawing equal to the kept one closes the screen and stays pending. Any other drawing
            // shows the mismatch notice and clears the list, so the next drawing starts over.
            if (pending.empty()) {
                pending.push_back(pattern);
                strong->lockView()->noticeLable()->setText(LanguageManager::getLanguageString("请再绘制一次"));
            } else if (pending.front() == pattern) {
                close(*strong);
            } else {
                strong->lockView()->noticeLable()->setText(LanguageManager::getLanguageString("两次绘制不一致"));
                pending.clear();
            }
        });
        lock->setCancleBlock([this, weakLock] {
            pending.clear();
            if (auto strong = weakLock.lock())
                close(*strong);
        });
    }

    // Dismissing takes the screen away while its callback runs.
    void close(CirclLockViewController& screen)
    {
        screen.view()->removeFromSuperview();
        lock.reset();
        closed = true;
    }

    void draw(std::vector<int> dots)
    {
        std::vector<CGPoint> points;
        for (int n : dots)
            points.push_back({ 32 + ((n - 1) % 3) * 121.5 + 34, 120 + ((n - 1) / 3) * 161.5 + 34 });
        window->drag(points);
    }
    // Reads through lock, so it may only be called while a screen is open.
    std::string notice() const { return lock->lockView()->noticeLable()->text(); }

    std::shared_ptr<CirclLockViewController> lock;
    std::vector<std::string> pending;
    std::vector<std::string> forwarded;
    bool closed { false };
};

TEST_F(CirclLockSetMode, TwoAlikeDrawingsLeaveThePatternPending)
{
    open();
    EXPECT_EQ(notice(), "请绘制解锁图案");
    draw({ 1, 4, 7, 8, 9 });
    EXPECT_EQ(notice(), "请再绘制一次");
    draw({ 1, 4, 7, 8, 9 });
    EXPECT_TRUE(closed);
    EXPECT_EQ(pending, std::vector<std::string> { "14789" });
    // Every drawing is forwarded as its dot digits in drawing order, the one that closes the
    // screen included.
    EXPECT_EQ(forwarded, (std::vector<std::string> { "14789", "14789" }));

    // Opened again while a pattern waits: drawing it once closes the screen.
    open();
    draw({ 1, 4, 7, 8, 9 });
    EXPECT_TRUE(closed);
}

TEST_F(CirclLockSetMode, DifferentDrawingsStartOverAndCancelDropsThePending)
{
    // Language 1 gives the English notices checked below.
    writeStore({ { "AppLockLanguage", "1" } });
    open();
    draw({ 1, 2, 3 });
    draw({ 3, 2, 1 });
    EXPECT_EQ(notice(), "Two drawing inconsistencies");
    EXPECT_TRUE(pending.empty());
    draw({ 5 });
    EXPECT_EQ(notice(), "Please draw again");
    // The centre of the 60x30 cancel button at (157.5, 567); its block clears pending before
    // closing.
    window->tap({ 187, 582 });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(pending.empty());
}

}
