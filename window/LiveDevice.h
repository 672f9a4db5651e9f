#pragma once

#include "platform/ui/UIScreen.h"
#include "sim/Session.h"
#include "window/HostLink.h"
#include "window/SessionRecord.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One device played live: the two host processes on a kept device root, on the wall clock,
// each drawing into anonymous memory shared with this process; the touches and keys of a
// person go to the host in front. Nothing here waits on a host: lines are answered through the
// GLib main loop (the window's), so a host that hangs never holds the window. A host that dies
// or stops answering is shown as such over the phone and started again on the same root, with
// the same clock offset, biometry and size, while the other one runs on. Knows nothing of the
// window toolkit: the window shows `frontFrame()` and `notice()` and calls the methods below.
class LiveDevice {
public:
    struct Options {
        std::filesystem::path root;
        std::filesystem::path hostFolder;
        double width { UIScreen::defaultSize.width };
        double height { UIScreen::defaultSize.height };
        // Frame pixels per point.
        double scale { 2 };
        // A picture folder whose pictures fill a new device's photo library.
        std::filesystem::path pictures;
        // Where the session is written as a scenario file, if anywhere.
        std::optional<std::filesystem::path> record;
        // How long a host may leave a line unanswered before it is restarted.
        std::chrono::milliseconds answerDeadline { std::chrono::seconds(2) };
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

    // Lays the device out if it is new, opens the recording and starts the home screen.
    bool start(std::string& why);
    // A new screen size (and pixels per point): both hosts start again at that size, on the
    // same device, clock offset and biometry; the recording goes on.
    bool resize(double width, double height, double scale, std::string& why);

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
    std::string biometry() const { return m_biometry.empty() ? "none" : m_biometry; }
    // pass, fail or cancel answers the next prompt at once; ask (or empty) shows it.
    void setNextAttempt(const std::string& outcome);
    const std::string& nextAttempt() const { return m_nextAttempt; }
    const std::optional<Prompt>& prompt() const { return m_prompt; }
    // pass, fail or cancel, as the person chose on the prompt.
    void answerPrompt(const std::string& outcome);
    void advanceClock(double seconds);
    // Writes the screen in front as a PNG at the device's pixel size (twice its points); the
    // answer says whether it was written.
    void saveScreen(const std::filesystem::path&, HostLink::Answer);
    // Replaces the photo library with the pictures of the folder.
    bool usePictureFolder(const std::filesystem::path&, std::string& why);
    // Asks the hosts for a frame if a screen changed on its own (a timer, a reply), checks that
    // they answer and starts again one that ended. Also runs on a timer of its own.
    void poll();
    // Runs the main loop until every running host has answered every line, or the time is up
    // (tests and benchmarks, which have no window to wait in). False on a timeout.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    Frame frontFrame() const;
    std::string frontName() const { return m_front; }
    // What the person looks at, for the window's title: "Notes — pattern lock", "Settings".
    std::string frontTitle() const;
    const Options& options() const { return m_options; }
    // What covers the phone while a host is started again, in the device's language; empty
    // when nothing does.
    std::string notice() const;
    // The last failure a host reported.
    const std::string& lastProblem() const { return m_problem; }
    // The host's process id (0: not running), and its log in the device root.
    int hostProcess(const std::string& process) const;
    std::filesystem::path hostLog(const std::string& process) const;
    // Sends a line to a host that is not recorded (a test's `snapshot PATH`, `expect ...`).
    void sendUnrecorded(const std::string& process, const std::string& line, HostLink::Answer = {});

    // Called when the frame in front, or what covers it, changed.
    std::function<void()> frameChanged;
    // Called when the prompt, the front app or its lock, or a menu choice changed.
    std::function<void()> stateChanged;

private:
    struct FrameMemory {
        int fd { -1 };
        const unsigned char* memory { nullptr };
        size_t length { 0 };
        int width { 0 };
        int height { 0 };
        int shown { -1 };
    };

    struct Host {
        std::unique_ptr<HostLink> link;
        FrameMemory frame;
        // Set when it ended: when it is started again and what covers the phone meanwhile.
        bool down { false };
        std::chrono::steady_clock::time_point downSince;
        std::chrono::steady_clock::time_point restartAt;
        std::chrono::steady_clock::time_point startedAt;
        std::chrono::milliseconds backoff { 0 };
        bool framedSinceStart { false };
        // Started again after it ended.
        bool recovering { false };
    };

    bool startHost(const std::string& process, std::string& why);
    void stopHosts();
    void hostEnded(const std::string& process, const std::string& why);
    void onHostOutput(const std::string& process, const std::string& line);
    bool makeFrame(FrameMemory&, std::string& why);
    void dropFrame(FrameMemory&);
    bool send(const std::string& process, const std::string& line, bool recorded = true, HostLink::Answer = {});
    void bringToFront(const std::string& process);
    void openSettings();
    void changed();
    void stateChange();
    // After an action: which lock covers the front app, asked of the home screen; answers a
    // prompt that came up if the person chose its outcome beforehand.
    void afterAction();
    // A prompt gone without an answer (its process ended): nothing of it is recorded.
    void dropPrompt();
    void record(const std::string& line);
    void markAction();
    void recordStores();
    // Writes what the screen in front shows now as an expectation: the lock over the front app,
    // or the Settings app's screen title.
    void recordState();
    bool deviceInEnglish() const;
    static int onTimer(void* self);

    Options m_options;
    std::unique_ptr<Session> m_session;
    std::optional<SessionRecord> m_record;
    std::map<std::string, Host> m_hosts;
    std::string m_front { "springboard" };
    std::string m_problem;
    std::string m_biometry;
    double m_clockOffset { 0 };
    unsigned m_timer { 0 };
    std::chrono::steady_clock::time_point m_lastPoll;
    bool m_settingsOpened { false };
    bool m_locked { false };
    std::string m_nextAttempt { "ask" };
    std::optional<Prompt> m_prompt;
    // Where the outcome of a prompt goes in the recording: before the touch that brought it up,
    // since a replay has no person to ask.
    std::optional<std::size_t> m_promptPlace;
    // The home screen's front app (empty: none) and the lock over it (none, pattern...).
    std::string m_frontApp;
    std::string m_frontLock { "none" };
};
