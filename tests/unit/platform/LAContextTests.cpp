/*
 * Exercises LAContext against its class-wide script: a test sets the biometry kind and queues
 * outcomes through static calls, then evaluates, and the reply arrives on another thread. The
 * evaluate helper hands each reply to the main run loop and runs that loop until it is idle, the
 * way a caller must. The tests then check the success flag, the error code, the prompt count and
 * the reason text. Queued outcomes are used one per prompt, in order, and evaluating with nothing
 * queued fails. A prompt presenter, when set, holds a prompt open until an outcome is queued.
 */
#include "platform/auth/LAContext.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

class Authentication : public testing::Test {
protected:
    // The script is reached through static calls, so it is reset on both sides of each test;
    // otherwise outcomes a test queued or prompts it counted could carry into the next one.
    void SetUp() override { LAContext::resetScript(); }
    void TearDown() override { LAContext::resetScript(); }

    // The reply as seen by the test: code is 0 when no error came back, and onAnotherThread
    // compares the reply's thread with the thread that called evaluate.
    struct Result {
        bool success { false };
        long code { 0 };
        bool onAnotherThread { false };
    };

    // Evaluates once and runs the main loop until it is idle, as a host does after a line.
    std::optional<Result> evaluate(LAPolicy policy = LAPolicy::DeviceOwnerAuthentication)
    {
        // Stays empty if no reply reaches the main queue before the loop goes idle, which the
        // tests' ASSERT_TRUE(result) catches before dereferencing.
        std::optional<Result> result;
        auto mainThread = std::this_thread::get_id();
        LAContext context;
        context.evaluatePolicy(policy, "Please verify and open the App", [&](bool success, std::shared_ptr<NSError> error) {
            // Hand over to the main queue, as every caller must.
            Result r { success, error ? error->code() : 0, std::this_thread::get_id() != mainThread };
            // r is captured by value because the reply's own locals are gone once it returns;
            // result is safe by reference only because this block runs inside runUntilIdle below,
            // before evaluate returns.
            RunLoop::main().dispatchAsync([&result, r] { result = r; });
        });
        // Must wait for the reply posted from the other thread; if it returned at the first idle
        // moment, result would still be empty.
        RunLoop::main().runUntilIdle();
        return result;
    }
};

TEST_F(Authentication, ReplyComesOnAnotherThreadAndTheRunLoopWaitsForIt)
{
    LAContext::setBiometry(LABiometryType::FaceID);
    LAContext::queueOutcome(LAOutcome::Pass);
    auto result = evaluate();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    EXPECT_TRUE(result->onAnotherThread);
    EXPECT_EQ(LAContext::promptCount(), 1);
    EXPECT_EQ(LAContext::lastLocalizedReason(), "Please verify and open the App");
}

// queued is nullopt when the row queues nothing, and prompts is the promptCount expected after one
// evaluation.
struct OutcomeCase {
    const char* name;
    LABiometryType biometry;
    std::optional<LAOutcome> queued;
    LAPolicy policy;
    bool success;
    long code;
    int prompts;
};
// Lets gtest print a failing row by its name.
void PrintTo(const OutcomeCase& row, std::ostream* out) { *out << row.name; }

class Outcomes : public Authentication, public testing::WithParamInterface<OutcomeCase> { };

TEST_P(Outcomes, FollowTheScript)
{
    auto& c = GetParam();
    LAContext::setBiometry(c.biometry);
    if (c.queued)
        LAContext::queueOutcome(*c.queued);
    auto result = evaluate(c.policy);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->success, c.success);
    EXPECT_EQ(result->code, c.code);
    EXPECT_EQ(LAContext::promptCount(), c.prompts);
}

constexpr auto owner = LAPolicy::DeviceOwnerAuthentication;
constexpr auto biometricsOnly = LAPolicy::DeviceOwnerAuthenticationWithBiometrics;

// For example, NothingQueuedFails sets FaceID and queues nothing: one prompt is still counted and
// the reply fails with AuthenticationFailed. BiometricsOnlyWithoutBiometryNeverPrompts fails with
// BiometryNotAvailable before any prompt, even though a Pass is queued.
INSTANTIATE_TEST_SUITE_P(, Outcomes,
    testing::Values(OutcomeCase { "TouchIDPass", LABiometryType::TouchID, LAOutcome::Pass, owner, true, 0, 1 },
        OutcomeCase { "Fail", LABiometryType::TouchID, LAOutcome::Fail, owner, false, long(LAError::AuthenticationFailed), 1 },
        OutcomeCase { "Cancel", LABiometryType::FaceID, LAOutcome::Cancel, owner, false, long(LAError::UserCancel), 1 },
        OutcomeCase { "NothingQueuedFails", LABiometryType::FaceID, std::nullopt, owner, false, long(LAError::AuthenticationFailed), 1 },
        OutcomeCase { "NoBiometryStillPromptsForThePasscode", LABiometryType::None, LAOutcome::Pass, owner, true, 0, 1 },
        OutcomeCase { "NoBiometryNothingQueuedFails", LABiometryType::None, std::nullopt, owner, false, long(LAError::AuthenticationFailed), 1 },
        OutcomeCase { "BiometricsOnlyWithoutBiometryNeverPrompts", LABiometryType::None, LAOutcome::Pass, biometricsOnly, false,
            long(LAError::BiometryNotAvailable), 0 }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Authentication, OutcomesAreUsedInOrder)
{
    LAContext::setBiometry(LABiometryType::TouchID);
    LAContext::queueOutcome(LAOutcome::Cancel);
    LAContext::queueOutcome(LAOutcome::Pass);
    // Cancel, then Pass, then an empty queue, which fails like NothingQueuedFails; each of the
    // three counts a prompt.
    EXPECT_FALSE(evaluate()->success);
    EXPECT_TRUE(evaluate()->success);
    EXPECT_FALSE(evaluate()->success);
    EXPECT_EQ(LAContext::promptCount(), 3);
}

TEST_F(Authentication, BiometryKindAsReported)
{
    LAContext context;
    std::shared_ptr<NSError> error;
    // After the reset no biometry is set, so the owner policy reports BiometryNotAvailable here,
    // even though evaluating that policy still prompts for the passcode.
    EXPECT_FALSE(context.canEvaluatePolicy(owner, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), long(LAError::BiometryNotAvailable));
    EXPECT_EQ(context.biometryType(), LABiometryType::None);
    // The context made above reports TouchID from here on, so biometryType follows the script and
    // is not fixed when the context is built.
    LAContext::setBiometry(LABiometryType::TouchID);
    EXPECT_TRUE(context.canEvaluatePolicy(owner));
    EXPECT_EQ(static_cast<long>(context.biometryType()), 1);
    // Asking whether a policy can be evaluated never counts as a prompt.
    EXPECT_EQ(LAContext::promptCount(), 0);
}

}

// A prompt shown to a person: it waits, with the run loop idle, until an outcome comes; a second
// prompt replaces the first, which the system cancels; a scripted outcome still answers at once.
TEST_F(Authentication, PromptShownToAPersonWaitsForTheOutcome)
{
    std::vector<LAPrompt> shown;
    // With a presenter set and nothing queued, a prompt stays open instead of failing at once.
    LAContext::setPromptPresenter([&](const LAPrompt& prompt) { shown.push_back(prompt); });
    LAContext::setBiometry(LABiometryType::TouchID);
    std::vector<std::pair<int, long>> replies;
    // Each ask uses a new, temporary LAContext, so the prompts below come from different contexts.
    auto ask = [&](int which) {
        LAContext().evaluatePolicy(owner, "Please verify and open the App", [&, which](bool success, std::shared_ptr<NSError> error) {
            long code = success ? 0 : error->code();
            RunLoop::main().dispatchAsync([&, which, code] { replies.emplace_back(which, code); });
        });
        RunLoop::main().runUntilIdle();
    };
    ask(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].waiting);
    EXPECT_EQ(shown[0].biometry, LABiometryType::TouchID);
    EXPECT_EQ(shown[0].localizedReason, "Please verify and open the App");
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(LAContext::isPromptWaiting());

    // The second prompt replaces the first, so reply 1 arrives with SystemCancel while prompt 2
    // waits.
    ask(2);
    EXPECT_EQ(replies, (std::vector<std::pair<int, long>> { { 1, long(LAError::SystemCancel) } }));
    // Queuing an outcome answers the waiting prompt; the run loop then delivers reply 2.
    LAContext::queueOutcome(LAOutcome::Pass);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(replies.back(), std::make_pair(2, 0L));
    EXPECT_FALSE(LAContext::isPromptWaiting());

    LAContext::queueOutcome(LAOutcome::Fail);
    // The outcome is already queued, so prompt 3 is shown but not waiting and fails at once.
    ask(3);
    EXPECT_FALSE(shown.back().waiting);
    EXPECT_EQ(replies.back(), std::make_pair(3, long(LAError::AuthenticationFailed)));
    // The cancelled first prompt counts too.
    EXPECT_EQ(LAContext::promptCount(), 3);
}
