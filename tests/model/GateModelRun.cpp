// The model-based random test of the launch gate. For each seed it writes a random scenario of
// store edits of every kind and type, notifications, app appearances, clock moves, device locks,
// unlock-time edits, and the user on the lock screens (right and wrong drawings, Cancel,
// biometric outcomes, picture picks and Retry), runs the reference model beside it to write, after every event, which
// lock screens cover which app and what the unlock-time store holds, and plays the file through
// `quillmoor run`. A seed that fails is printed, so it can join the kept list.
//
//   gate-model-run --quillmoor PATH [--events N] [--keep DIR] (--seed N... | --seeds FILE | --fresh)

#include "hosts/common/ControlLine.h"
#include "platform/foundation/Clock.h"
#include "tests/model/ModelRun.h"
#include "tests/model/ReferenceGate.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Reference::Value;

// Every app event and per-app store edit picks from these three apps.
const std::vector<std::string> apps { "com.example.notes", "com.example.bank", "com.example.mail" };

// Writes a scenario into m_out while applying each event to m_gate, the reference model. The
// expectation lines after every event are therefore read from the model's state at that point.
class Generator : ModelRun::Draws {
public:
    explicit Generator(std::uint64_t seed)
        : Draws(seed)
    {
    }

    std::string scenario(int events)
    {
        line("# gate-model-run: a random road through the launch gate, checked against the reference model");
        // Three roads in four start from a working lock; the rest start from whatever the empty
        // device does.
        if (chance(0.75))
            workingLock();
        for (int i = 0; i < events; ++i) {
            event();
            // Expectations follow every event, so a mismatch is reported at the first event that
            // causes it.
            expectations();
        }
        return m_out.str();
    }

private:
    void line(const std::string& text) { m_out << text << '\n'; }

    void put(const std::string& key, const std::string& type, const std::string& text, Value value)
    {
        line(ControlLine::join(std::vector<std::string> { "store", "put", key, type, text }));
        // A store the model holds as absent starts again as an empty dictionary. Any put clears
        // storeRefused.
        Reference::Dictionary store = m_gate.store.value_or(Reference::Dictionary {});
        store[key] = std::move(value);
        m_gate.store = std::move(store);
        m_gate.storeRefused = false;
    }

    void putString(const std::string& key, const std::string& text) { put(key, "string", text, Value::string(text)); }

    // Most roads start from a working lock, and come back to one now and then, so that lock
    // screens come and go.
    void workingLock()
    {
        putString("AllLockOn", "yes");
        // The lock kind is the pattern switch seven times in ten, otherwise FaceIDOn.
        putString(chance(0.7) ? "CirclePassWordOn" : "FaceIDOn", "yes");
        putString("SaveLockTime", "30");
        for (auto& app : apps)
            if (chance(0.6))
                put(app, "bool", "true", Value::boolean(true));
    }

    void storeEdit()
    {
        static const std::vector<std::string> switches { "AllLockOn", "CirclePassWordOn", "FaceIDOn" };
        // Out of 8: 0-1 flip a switch, 2 edits SaveLockTime, 3 sets the pattern, 4-5 set an app's
        // value, 6 deletes a key, and 7 (the default) drops or corrupts the whole store.
        switch (pick(8)) {
        case 0:
        case 1: {
            auto& key = oneOf(switches);
            switch (pick(6)) {
            case 0:
                return put(key, "bool", "true", Value::boolean(true));
            case 1:
                return put(key, "int", "1", Value::number(1));
            case 2:
                // Near misses of "yes" (wrong case, a trailing space, empty) alongside a plain
                // "no".
                return putString(key, oneOf<std::string>({ "no", "YES", "yes ", "" }));
            default:
                return putString(key, "yes");
            }
        }
        case 2: {
            switch (pick(5)) {
            case 0:
                return put("SaveLockTime", "int", "30", Value::number(30));
            case 1:
                return put("SaveLockTime", "real", "29.5", Value::decimal(29.5));
            default:
                // Strings that are empty, have units, are negative, non-numeric, padded or too
                // large.
                return putString("SaveLockTime", oneOf<std::string>({ "30", "0", "", "60s", "-5", "abc", "  45", "99999999999", "1" }));
            }
        }
        case 3:
            if (chance(0.2))
                return put("CirclePassWord", "int", "14789", Value::number(14789));
            return putString("CirclePassWord", chance(0.15) ? std::string() : pattern());
        case 4:
        case 5: {
            auto& app = oneOf(apps);
            switch (pick(7)) {
            case 0:
                return put(app, "bool", "false", Value::boolean(false));
            case 1:
                return put(app, "int", "2", Value::number(2));
            case 2:
                return put(app, "real", "0", Value::decimal(0));
            case 3:
                return putString(app, oneOf<std::string>({ "yes", "no", " 1", "T", "0", "" }));
            default:
                return put(app, "bool", "true", Value::boolean(true));
            }
        }
        case 6: {
            static const std::vector<std::string> keys { "AllLockOn", "CirclePassWordOn", "FaceIDOn", "SaveLockTime", "CirclePassWord",
                "com.example.notes", "com.example.bank" };
            auto& key = oneOf(keys);
            line("store delete " + key);
            // Deleting from an absent store leaves the model's store absent.
            if (m_gate.store)
                m_gate.store->erase(key);
            return;
        }
        default:
            if (chance(0.5)) {
                line("store drop");
                m_gate.storeRefused = false;
            } else {
                // The written store text is cut off mid-dictionary. The model marks it refused
                // rather than merely missing, and either way it holds no store.
                line("store raw \"<plist><dict><key>AllLockOn</key>\"");
                m_gate.storeRefused = true;
            }
            m_gate.store.reset();
        }
    }

    void clockMove()
    {
        static const std::vector<double> steps { 0.5, 1, 10, 29, 29.5, 30, 31, 59.75, 60, 3600, -1, -10, -3600 };
        if (chance(0.15)) {
            // pick(7200) - 3600 sets the clock between 3600 seconds before and 3599 seconds after
            // the start of virtual time.
            double to = Clock::startOfVirtualTime + pick(7200) - 3600;
            line("clock set " + ControlLine::format(to));
            m_gate.now = to;
        } else {
            double step = oneOf(steps);
            line("clock advance " + ControlLine::format(step));
            // Negative steps move the clock backwards, so time going back is covered as well.
            m_gate.now = m_gate.now + step;
        }
    }

    void timesEdit()
    {
        if (chance(0.2)) {
            line("times drop");
            m_gate.times.reset();
            return;
        }
        auto& app = oneOf(apps);
        // The moment falls within 60 seconds of the model's time truncated to whole seconds. For a
        // time of 1000.7, it lands between 940 and 1060.
        std::int64_t moment = static_cast<std::int64_t>(std::trunc(m_gate.now)) + pick(121) - 60;
        if (chance(0.1))
            moment = chance(0.5) ? (std::int64_t { 1 } << 40) : 0;
        line("times put " + app + " " + std::to_string(moment));
        Reference::Dictionary times = m_gate.times.value_or(Reference::Dictionary {});
        times[app] = Value::number(moment);
        m_gate.times = std::move(times);
    }

    // Where a finger finds the controls on a 375 x 667 screen.
    static constexpr const char* cancelButton = "187.5,582";
    // 187.5 is the middle of the 375-wide screen; each control is found at its own height.
    static constexpr const char* biometricIcon = "187.5,333.5";
    static constexpr const char* retryButton = "187.5,413.5";

    void onPatternLock()
    {
        std::string stored = Reference::storedPattern(m_gate.store);
        int roll = pick(100);
        // Out of 100: below 15 taps Cancel. 15-59 draws the stored pattern and 60-69 draws it
        // without its last dot, when there is one. Everything else, and every roll when no pattern
        // is stored, draws a random pattern.
        if (roll < 15) {
            line(std::string("springboard tap ") + cancelButton);
            return;
        }
        std::string drawn;
        if (roll < 60 && stored != Reference::noPattern)
            drawn = stored;
        else if (roll < 70 && stored.size() > 1 && stored != Reference::noPattern)
            drawn = stored.substr(0, stored.size() - 1);
        else
            drawn = pattern();
        line("springboard draw " + ModelRun::dots(drawn));
        m_gate.draw(drawn);
    }

    void onBiometricLock()
    {
        if (chance(0.1)) {
            line(std::string("springboard tap ") + cancelButton);
            return;
        }
        static const std::vector<std::string> outcomes { "pass", "fail", "cancel", "" };
        auto& outcome = oneOf(outcomes);
        // An empty outcome writes no "biometry next" line. The model treats it as not passing.
        if (!outcome.empty())
            line("springboard biometry next " + outcome);
        line(std::string("springboard tap ") + biometricIcon);
        m_gate.biometricEvaluation(outcome == "pass");
        // m_prompts counts every biometric tap across the whole road, so each expected prompt
        // count is one more than the last.
        line("springboard expect prompt " + std::to_string(++m_prompts));
    }

    void onPictureLock()
    {
        int roll = pick(100);
        if (roll < 10) {
            line(std::string("springboard tap ") + cancelButton);
            return;
        }
        if (roll < 20) {
            line(std::string("springboard tap ") + retryButton);
            m_gate.retry();
            return;
        }
        // Right pictures more often than not, so that some picks succeed.
        int picture = chance(0.7) ? 1 + pick(3) : 4 + pick(3);
        line("springboard pick " + std::to_string(picture));
        m_gate.pick(picture);
    }

    void event()
    {
        // When a lock screen is on top, 45% of events act on it; otherwise the event falls through
        // to the general choice below.
        if (auto top = m_gate.topOfFront(); top && chance(0.45)) {
            switch (*top) {
            case Reference::Lock::Pattern:
                return onPatternLock();
            case Reference::Lock::Biometric:
                return onBiometricLock();
            case Reference::Lock::Picture:
                return onPictureLock();
            }
        }
        if (m_gate.front() && chance(0.03)) {
            // The picture lock is never chosen by the decision; it is reached only as an operation.
            auto& unlocks = chance(0.8) ? *m_gate.front() : oneOf(apps);
            line("springboard call showImageLockView: " + unlocks);
            m_gate.showPictureLock(unlocks);
            return;
        }
        int roll = pick(100);
        // Out of 100: 0-2 restore a working lock, 3-29 edit the store, 30-39 post a notification,
        // 40-61 open an app, 62-67 go home, 68-81 move the clock, 82-87 lock or unlock the device,
        // and 88-99 edit unlock times.
        if (roll < 3)
            return workingLock();
        if (roll < 30)
            return storeEdit();
        if (roll < 40) {
            line("notify post");
            // Delivered before the host's next line, which always follows right away.
            if (m_gate.observing())
                m_gate.changeNotification();
            return;
        }
        if (roll < 62) {
            auto& app = oneOf(apps);
            line("springboard open " + app);
            m_gate.appear(app);
            return;
        }
        if (roll < 68) {
            line("springboard home");
            m_gate.goHome();
            return;
        }
        if (roll < 82)
            return clockMove();
        if (roll < 88) {
            bool locking = chance(0.8);
            // An unlock line is written, but the model is left unchanged by it.
            line(locking ? "springboard lock" : "springboard unlock");
            if (locking)
                m_gate.deviceLock();
            return;
        }
        timesEdit();
    }

    void expectations()
    {
        for (auto& app : apps) {
            // A dropped times store and an app missing from it both expect "absent".
            auto* entry = m_gate.times ? (m_gate.times->count(app) ? &m_gate.times->at(app) : nullptr) : nullptr;
            line("times expect " + app + " " + (entry ? std::to_string(entry->integer) : std::string("absent")));
        }
        // One covers line is written for each scene the model holds, "none" when nothing covers
        // it.
        for (auto& app : m_gate.scenes()) {
            std::string kinds;
            for (auto lock : m_gate.covers(app))
                kinds += std::string(" ") + Reference::name(lock);
            line("springboard expect covers " + app + (kinds.empty() ? " none" : kinds));
        }
    }

    std::ostringstream m_out;
    Reference::Gate m_gate;
    int m_prompts { 0 };
};

}

int main(int argc, char** argv)
{
    // A new Generator is built for each scenario, so no model state or prompt count carries over
    // from one seed to the next.
    return ModelRun::main(argc, argv, "gate-model-run", 150, "tests/model/seeds.txt",
        [](std::uint64_t seed, int events) { return Generator(seed).scenario(events); });
}
