#include "platform/auth/LAContext.h"

#include "platform/foundation/RunLoop.h"

#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Script {
    std::mutex mutex;
    LABiometryType biometry { LABiometryType::None };
    std::deque<LAOutcome> outcomes;
    int prompts { 0 };
    std::string lastReason;
};

Script& script()
{
    static Script instance;
    return instance;
}

std::shared_ptr<NSError> makeError(LAError code, std::string text)
{
    return std::make_shared<NSError>(LAErrorDomain, static_cast<long>(code), std::move(text));
}

}

bool LAContext::canEvaluatePolicy(LAPolicy, std::shared_ptr<NSError>* error)
{
    if (scriptedBiometry() != LABiometryType::None)
        return true;
    if (error)
        *error = makeError(LAError::BiometryNotAvailable, "Biometry is not available on this device.");
    return false;
}

LABiometryType LAContext::biometryType() const { return scriptedBiometry(); }

void LAContext::evaluatePolicy(LAPolicy policy, std::string localizedReason, Reply reply)
{
    bool success = false;
    std::shared_ptr<NSError> error;
    {
        auto& s = script();
        std::lock_guard lock(s.mutex);
        if (policy == LAPolicy::DeviceOwnerAuthenticationWithBiometrics && s.biometry == LABiometryType::None) {
            // Nothing to ask with: the system fails at once, without a prompt.
            error = makeError(LAError::BiometryNotAvailable, "Biometry is not available on this device.");
        } else {
            // The prompt comes up (the passcode stands in where there is no biometry).
            ++s.prompts;
            s.lastReason = localizedReason;
            LAOutcome outcome = LAOutcome::Fail;
            if (!s.outcomes.empty()) {
                outcome = s.outcomes.front();
                s.outcomes.pop_front();
            }
            switch (outcome) {
            case LAOutcome::Pass: success = true; break;
            case LAOutcome::Fail: error = makeError(LAError::AuthenticationFailed, "Application retry limit exceeded."); break;
            case LAOutcome::Cancel: error = makeError(LAError::UserCancel, "Canceled by user."); break;
            }
        }
    }
    if (!reply)
        return;
    // The system answers from a thread of its own; the run loop is not idle until it has.
    RunLoop::main().beginBackgroundWork();
    std::thread([reply = std::move(reply), success, error]() mutable {
        reply(success, error);
        // What the reply holds (a view, say) is let go on the main thread, where it lives.
        RunLoop::main().dispatchAsync([finished = std::move(reply)] {});
        RunLoop::main().endBackgroundWork();
    }).detach();
}

void LAContext::setBiometry(LABiometryType type)
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.biometry = type;
}

LABiometryType LAContext::scriptedBiometry()
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    return s.biometry;
}

void LAContext::queueOutcome(LAOutcome outcome)
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.outcomes.push_back(outcome);
}

int LAContext::promptCount()
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    return s.prompts;
}

std::string LAContext::lastLocalizedReason()
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    return s.lastReason;
}

void LAContext::resetScript()
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.biometry = LABiometryType::None;
    s.outcomes.clear();
    s.prompts = 0;
    s.lastReason.clear();
}
