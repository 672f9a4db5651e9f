#pragma once

#include "sim/Session.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One device played live: the two host processes on a kept device root, on the wall clock,
// each drawing into a frame shared with this process; the touches and keys of a person go to
// the host in front. Knows nothing of the window toolkit: the window shows `frontFrame()` and
// calls the methods below for what the person does.
class LiveDevice {
public:
    struct Options {
        std::filesystem::path root;
        std::filesystem::path hostFolder;
        double width { 375 };
        double height { 667 };
        // Frame pixels per point.
        double scale { 2 };
        // A picture folder whose pictures fill a new device's photo library.
        std::filesystem::path pictures;
        // Where the session is written as a scenario file, if anywhere.
        std::optional<std::filesystem::path> record;
        // What a device started again (at another size) keeps: how far its clock was moved
        // forward, and its biometry.
        double clockOffset { 0 };
        std::string biometry { "none" };
    };

    enum class Phase {
        Down,
        Move,
        Up,
        Cancel
    };

    // The system's authentication prompt, up over the phone until it is answered.
    struct Prompt {
        // touchid, faceid or passcode.
        std::string kind;
        std::string reason;
    };

    struct Frame {
        const unsigned char* pixels { nullptr };
        int width { 0 };
        int height { 0 };
    };

    explicit LiveDevice(Options);
    ~LiveDevice();
    LiveDevice(const LiveDevice&) = delete;
    LiveDevice& operator=(const LiveDevice&) = delete;

    // Lays the device out if it is new, starts the home screen and attaches its frame.
    bool start(std::string& why);

    // In screen points.
    void touch(Phase, double x, double y);
    void typeText(const std::string&);
    void backspace();
    void pressReturn();
    void home();
    void lockDevice();
    void unlockDevice();
    bool isLocked() const { return m_locked; }
    // none, touchid or faceid.
    void setBiometry(const std::string& kind);
    const std::string& biometry() const { return m_biometry; }
    // pass, fail or cancel answers the next prompt at once; ask (or empty) shows it.
    void setNextAttempt(const std::string& outcome);
    const std::string& nextAttempt() const { return m_nextAttempt; }
    const std::optional<Prompt>& prompt() const { return m_prompt; }
    // pass, fail or cancel, as the person chose on the prompt.
    void answerPrompt(const std::string& outcome);
    void advanceClock(double seconds);
    double clockOffset() const { return m_clockOffset; }
    // Writes the screen in front as a PNG at the device's pixel size (twice its points).
    bool saveScreen(const std::filesystem::path&, std::string& why);
    // Replaces the photo library with the pictures of the folder.
    bool usePictureFolder(const std::filesystem::path&, std::string& why);
    // Asks the host in front for a frame if its screen changed on its own (a timer, a reply).
    void poll();

    Frame frontFrame() const;
    std::string frontName() const { return m_front; }
    // What the person looks at, for the window's title: "Notes — pattern lock", "Settings".
    std::string frontTitle() const;
    const Options& options() const { return m_options; }
    // The last failure a host reported, for the window's title or a log.
    const std::string& lastProblem() const { return m_problem; }

    // Called when the frame in front changed.
    std::function<void()> frameChanged;
    // Called when the prompt, the front app or its lock changed.
    std::function<void()> stateChanged;

private:
    struct SharedBuffer {
        std::string path;
        unsigned char* memory { nullptr };
        size_t length { 0 };
        int width { 0 };
        int height { 0 };
        int shown { -1 };
    };

    bool send(const std::string& process, const std::string& line, bool recorded = true);
    bool attachFrame(const std::string& process);
    void bringToFront(const std::string& process);
    void onHostOutput(const std::string& line);
    void recordLine(const std::string& line);
    void recordElapsed();
    void recordStores();
    // Writes what the screen in front shows now as an expectation: the lock over the front app,
    // or the Settings app's screen title.
    void recordState();
    void writeRecord();
    // After an action: which app is in front and which lock covers it; answers a prompt that
    // came up if the person chose its outcome beforehand.
    void afterAction();
    void changed();

    Options m_options;
    std::unique_ptr<Session> m_session;
    std::map<std::string, SharedBuffer> m_buffers;
    std::string m_front { "springboard" };
    std::string m_sending;
    std::vector<std::string> m_launches;
    std::vector<std::string> m_record;
    std::chrono::steady_clock::time_point m_lastAction;
    double m_pendingPause { 0 };
    std::string m_problem;
    bool m_settingsOpened { false };
    bool m_locked { false };
    std::string m_biometry { "none" };
    double m_clockOffset { 0 };
    std::string m_nextAttempt { "ask" };
    std::optional<Prompt> m_prompt;
    // The home screen's front app (empty: none) and the lock over it (none, pattern...).
    std::string m_frontApp;
    std::string m_frontLock { "none" };
};
