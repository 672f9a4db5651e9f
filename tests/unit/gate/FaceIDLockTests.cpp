/*
 * Tests the biometric lock screen against a scripted LAContext, which supplies the device's
 * biometry type and a queue of prompt outcomes and counts its prompts. Each tap on the icon starts
 * one prompt, and the main run loop is drained so the reply arrives. The completion records the
 * result and the thread it ran on, then takes the screen away.
 */
#include "tests/unit/LockScreenFixture.h"

#include "gate/FaceIDLockViewController.h"

#include <thread>

namespace {

class FaceIDLockTest : public LockScreenFixture {
protected:
    void SetUp() override
    {
        LockScreenFixture::SetUp();
        // Cleared in both SetUp and TearDown, so outcomes queued by one test never answer
        // another's prompts.
        LAContext::resetScript();
        writeStore({ { "AppLockLanguage", "1" } });
    }
    void TearDown() override
    {
        LAContext::resetScript();
        LockScreenFixture::TearDown();
    }

    void show()
    {
        lock = std::make_shared<FaceIDLockViewController>();
        window->addSubview(lock->view());
        lock->setCompleteBlock([this](bool passed) {
            results.push_back(passed);
            onMainThread = std::this_thread::get_id() == mainThread;
            lock->view()->removeFromSuperview();
        });
    }

    void tapIcon()
    {
        window->tap({ 187.5, 333.5 });
        // Drains the main run loop so the prompt's reply, delivered there, reaches the controller
        // before the test checks.
        RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<FaceIDLockViewController> lock;
    std::vector<bool> results;
    bool onMainThread { false };
    std::thread::id mainThread { std::this_thread::get_id() };
};

TEST_F(FaceIDLockTest, OnlyTouchIDGetsItsOwnHint)
{
    const struct {
        LABiometryType biometry;
        const char* tip;
    } cases[] = {
        { LABiometryType::TouchID, "Click to verify TouchID to unlock" },
        { LABiometryType::FaceID, "Click to verify FaceID to unlock" },
        { LABiometryType::None, "Click to verify FaceID to unlock" },
    };
    for (const auto& row : cases) {
        LAContext::setBiometry(row.biometry);
        show();
        auto view = lock->lockView();
        EXPECT_EQ(view->tipLabel()->text(), row.tip);
        // Centred on the 375 x 667 screen: 187.5 − 30 = 157.5 and 333.5 − 30 = 303.5.
        EXPECT_EQ(view->authButton()->frame(), CGRectMake(157.5, 303.5, 60, 60));
        EXPECT_EQ(view->tipLabel()->frame(), CGRectMake(20, 383.5, 335, 30));
        EXPECT_EQ(LAContext::promptCount(), 0);
    }
}

TEST_F(FaceIDLockTest, AFailedOrCancelledPromptLeavesTheLockForAnotherTap)
{
    LAContext::setBiometry(LABiometryType::FaceID);
    show();
    LAContext::queueOutcome(LAOutcome::Cancel);
    LAContext::queueOutcome(LAOutcome::Fail);
    LAContext::queueOutcome(LAOutcome::Pass);
    tapIcon();
    tapIcon();
    EXPECT_TRUE(results.empty());
    // Cancel and Fail each used up one prompt and left the lock in place.
    EXPECT_EQ(LAContext::promptCount(), 2);
    EXPECT_EQ(LAContext::lastLocalizedReason(), "Please verify and open the App");
    tapIcon();
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(LAContext::promptCount(), 3);
}

TEST_F(FaceIDLockTest, TheCompletionMayReleaseTheLastHoldOnTheScreen)
{
    LAContext::setBiometry(LABiometryType::TouchID);
    LAContext::queueOutcome(LAOutcome::Pass);
    show();
    auto* controller = lock.get();
    // Replaced so that the completion drops the test's only hold on the controller while the
    // controller is still running it.
    controller->setCompleteBlock([this](bool passed) {
        results.push_back(passed);
        lock->view()->removeFromSuperview();
        lock.reset();
    });
    tapIcon();
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_FALSE(lock);
}

}
