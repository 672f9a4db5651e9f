#include "platform/auth/LAContext.h"

#include "platform/foundation/RunLoop.h"

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Script {
    std::mutex mutex;
    LABiometryType biometry { LABiometryType::None };
    std::deque<LAOutcome> outcomes;
    int prompts { 0 };
    std::string lastReason;
    std::function<void(const LAPrompt&)> presenter;
    // The reply of the prompt that waits for a person.
    LAContext::Reply waiting;
};

Script& script()
{
    // Never destroyed: a prompt still waiting at exit holds its caller's objects, which must not
    // be let go after the rest of the process is gone.
    static Script& instance = *new Script;
    return instance;
}

std::shared_ptr<NSError> makeError(LAError code, std::string text)
{
    return std::make_shared<NSError>(LAErrorDomain, static_cast<long>(code), std::move(text));
}

// The system answers from a thread of its own; the run loop is not idle until it has.
void deliver(LAContext::Reply reply, bool success, std::shared_ptr<NSError> error)
{
    if (!reply)
        return;
    RunLoop::main().beginBackgroundWork();
    std::thread([reply = std::move(reply), success, error = std::move(error)]() mutable {
        reply(success, error);
        // What the reply holds (a view, say) is let go on the main thread, where it lives.
        RunLoop::main().dispatchAsync([finished = std::move(reply)] {});
        RunLoop::main().endBackgroundWork();
    }).detach();
}

void answer(LAContext::Reply reply, LAOutcome outcome)
{
    switch (outcome) {
    case LAOutcome::Pass: return deliver(std::move(reply), true, nullptr);
    case LAOutcome::Fail: return deliver(std::move(reply), false, makeError(LAError::AuthenticationFailed, "Application retry limit exceeded."));
    case LAOutcome::Cancel: return deliver(std::move(reply), false, makeError(LAError::UserCancel, "Canceled by user."));
    }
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
    std::optional<LAOutcome> outcome;
    std::function<void(const LAPrompt&)> presenter;
    LAPrompt prompt { .policy = policy, .localizedReason = localizedReason };
    Reply replaced;
    bool unavailable = false;
    {
        auto& s = script();
        std::lock_guard lock(s.mutex);
        if (policy == LAPolicy::DeviceOwnerAuthenticationWithBiometrics && s.biometry == LABiometryType::None) {
            // Nothing to ask with: the system fails at once, without a prompt.
            unavailable = true;
        } else {
            // The prompt comes up (the passcode stands in where there is no biometry).
            ++s.prompts;
            s.lastReason = localizedReason;
            prompt.biometry = s.biometry;
            presenter = s.presenter;
            if (!s.outcomes.empty()) {
                outcome = s.outcomes.front();
                s.outcomes.pop_front();
            } else if (presenter) {
                // Up until a person answers it; the run loop is idle meanwhile, as on a device.
                replaced = std::move(s.waiting);
                s.waiting = std::move(reply);
                prompt.waiting = true;
            } else {
                outcome = LAOutcome::Fail;
            }
        }
    }
    if (unavailable)
        return deliver(std::move(reply), false, makeError(LAError::BiometryNotAvailable, "Biometry is not available on this device."));
    // The system shows one prompt at a time.
    deliver(std::move(replaced), false, makeError(LAError::SystemCancel, "Canceled by another authentication."));
    if (presenter)
        presenter(prompt);
    if (outcome)
        answer(std::move(reply), *outcome);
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
    Reply waiting;
    {
        auto& s = script();
        std::lock_guard lock(s.mutex);
        if (!s.waiting) {
            s.outcomes.push_back(outcome);
            return;
        }
        waiting = std::move(s.waiting);
        s.waiting = nullptr;
    }
    answer(std::move(waiting), outcome);
}

void LAContext::setPromptPresenter(std::function<void(const LAPrompt&)> presenter)
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.presenter = std::move(presenter);
}

bool LAContext::isPromptWaiting()
{
    auto& s = script();
    std::lock_guard lock(s.mutex);
    return static_cast<bool>(s.waiting);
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
    s.presenter = nullptr;
    s.waiting = nullptr;
}
