#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A reference model of the launch gate, written from what the system promises and not from
// its code: the settings store and unlock-time store as values, the lock configuration's
// snapshot, the lock decision, the lock screens over each app and the unlock step. Tests drive
// it beside the real gate and compare what each says after every event.
namespace Reference {

struct Value {
    enum class Type {
        String,
        Bool,
        Integer,
        Real,
        Other
    };
    Type type { Type::Other };
    std::string text;
    bool flag { false };
    std::int64_t integer { 0 };
    double real { 0 };

    static Value string(std::string text) { return { Type::String, std::move(text) }; }
    static Value boolean(bool flag) { return { Type::Bool, {}, flag }; }
    static Value number(std::int64_t integer) { return { Type::Integer, {}, false, integer }; }
    static Value decimal(double real) { return { Type::Real, {}, false, 0, real }; }
    // Data, a date, an array or a dictionary: no reader takes anything from it.
    static Value other() { return {}; }
};

using Dictionary = std::map<std::string, Value>;
// A property-list file as its readers see it: nullopt when it is missing or unreadable.
using File = std::optional<Dictionary>;

// The readings every reader of the settings store shares.
bool isOn(const Value*);
// Leading decimal integer of a text (white space, sign, digits), clamped to 32 bits; a number
// reads as its whole part, a boolean as 0 or 1, anything else as 0.
std::int32_t memoryUnlockTime(const Value*);
// The same reading, 64 bits wide: an unlock moment.
std::int64_t moment(const Value*);
// A per-app entry locks when it is true, a non-zero number, or a text starting with Y, y, T,
// t or 1 to 9 after white space.
bool locks(const Value*);
inline constexpr const char* noPattern = "7777";
std::string storedPattern(const File& store);

enum class Lock {
    Pattern,
    Biometric,
    Picture
};
const char* name(Lock);

class Gate {
public:
    File store;
    // The settings store is there but cannot be read: a drawing over a locked app is refused.
    bool storeRefused { false };
    File times;
    double now { 1767225600 };

    // The app's scene comes on screen and becomes the front app.
    void appear(const std::string& app);
    void goHome() { m_front.reset(); }
    // The change notification reaches the gate; only once the configuration exists is anyone
    // listening.
    bool observing() const { return m_snapshot.has_value(); }
    void changeNotification();
    void deviceLock();

    // The user on the front app's top lock screen. Each returns whether that lock screen went;
    // Cancel never takes one away, so it needs no step here.
    bool draw(const std::string& pattern);
    bool biometricEvaluation(bool passed);
    // A tap on the tile that shows picture 1 to 6; Retry unmarks every tile.
    bool pick(int picture);
    void retry();
    // `showImageLockView:` sent to the front app's scene controller, naming the app whose
    // unlock it records.
    void showPictureLock(const std::string& bundleIdentifier);

    // The per-app and memory-unlock test alone, as `isAppLock:` answers it: the app's entry
    // locks and no recent unlock spares it. Once the configuration exists.
    bool mustChallenge(const std::string& app) const;

    const std::optional<std::string>& front() const { return m_front; }
    std::vector<Lock> covers(const std::string& app) const;
    std::optional<Lock> topOfFront() const;
    // Every app whose scene was ever shown, in name order.
    std::vector<std::string> scenes() const;
    // A fresh set of scene controllers, as after the home screen starts again (files stay).
    void forgetScenes();

private:
    struct Snapshot {
        bool pattern { false };
        bool biometric { false };
        std::int32_t memoryTime { 0 };
    };

    struct Cover {
        Lock kind;
        // The bundle identifier the unlock step records.
        std::string unlocks;
        // Picture lock: the pictures marked, in the order they were tapped.
        std::vector<int> marked {};
    };

    Cover* top();
    void unlockTop();

    std::optional<Snapshot> m_snapshot;
    std::optional<std::string> m_front;
    std::map<std::string, std::vector<Cover>> m_covers;
};

}
