#pragma once

#include "platform/foundation/NSError.h"
#include "platform/runtime/Runtime.h"

#include <functional>
#include <memory>
#include <string>

enum class LAPolicy : long {
    DeviceOwnerAuthenticationWithBiometrics = 1,
    // Biometrics with the device passcode as fallback.
    DeviceOwnerAuthentication = 2,
};

enum class LABiometryType : long {
    None = 0,
    TouchID = 1,
    FaceID = 2
};

// Codes of errors in the LAErrorDomain.
enum class LAError : long {
    AuthenticationFailed = -1,
    UserCancel = -2,
    UserFallback = -3,
    SystemCancel = -4,
    PasscodeNotSet = -5,
    BiometryNotAvailable = -6,
    BiometryNotEnrolled = -7,
};

inline constexpr const char* LAErrorDomain = "com.apple.LocalAuthentication";

// The outcome of one system prompt, as the host scripts it.
enum class LAOutcome {
    Pass,
    Fail,
    Cancel
};

// A system prompt as it comes up: what it asks with and the reason the caller gave.
struct LAPrompt {
    LABiometryType biometry { LABiometryType::None };
    LAPolicy policy { LAPolicy::DeviceOwnerAuthentication };
    std::string localizedReason;
    // False when a scripted outcome answered it at once; true when it stays up for a person.
    bool waiting { false };
};

// LocalAuthentication's context. What the hardware reports and how each prompt ends is
// scripted by the host (setBiometry, queueOutcome); every prompt is counted.
class LAContext : public NSObject {
public:
    using Reply = std::function<void(bool success, std::shared_ptr<NSError> error)>;

    LAContext() = default;

    // False, with the reason in *error when given, when no biometry is available.
    bool canEvaluatePolicy(LAPolicy, std::shared_ptr<NSError>* error = nullptr);
    // 0 none, 1 Touch ID, 2 Face ID.
    LABiometryType biometryType() const;
    // Shows the system prompt with the reason; reply runs on another thread with the outcome.
    // The run loop counts the evaluation as background work until reply has returned.
    void evaluatePolicy(LAPolicy, std::string localizedReason, Reply reply);

    // The host's script.
    static void setBiometry(LABiometryType);
    static LABiometryType scriptedBiometry();
    // The outcome of the next prompt; prompts without one fail. A prompt that is waiting for a
    // person takes it at once.
    static void queueOutcome(LAOutcome);
    // Someone who shows prompts to a person (a device window): told of every prompt as it comes
    // up; a prompt without a scripted outcome then waits for the next queued one instead of
    // failing. A prompt that comes up while one waits replaces it, which ends cancelled by the
    // system. Called on the thread that asked for the evaluation.
    static void setPromptPresenter(std::function<void(const LAPrompt&)>);
    static bool isPromptWaiting();
    // How many times the system prompt has come up, and with which reason last.
    static int promptCount();
    static std::string lastLocalizedReason();
    // Biometry none, no outcomes, no prompts counted.
    static void resetScript();
};
