#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/UIScreen.h"
#include "sim/HostProcess.h"
#include "sim/KnownDevicePaths.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The outcome of one scenario line.
struct LineResult {
    bool passed { true };
    // What was seen instead of what the line expected, when it failed.
    std::string seen;

    static LineResult pass() { return {}; }
    static LineResult fail(std::string seen) { return { false, std::move(seen) }; }
};

// The outcome of a whole scenario file: a pass, or its first failing line.
struct FileResult {
    bool passed { true };
    // Counted from 1; the line as written, without the white space around it.
    int lineNumber { 0 };
    std::string line;
    std::string seen;
};

// A line without the white space around it (and without a Windows line end).
std::string trimmedLine(std::string_view);

// One device under test: plays scenario lines against a device root, starting the host
// processes when a line first needs them and keeping the virtual clock. The driver's own lines
// act on the device's files as an outside writer would.
class Session {
public:
    struct Options {
        std::filesystem::path deviceRoot;
        // Relative LOCALFILE arguments are taken from here (the scenario file's own folder).
        std::filesystem::path localFolder;
        // Where `snapshot` writes.
        std::filesystem::path outFolder;
        // Where quillmoor-springboard and quillmoor-settings are.
        std::filesystem::path hostFolder;
        // Receives the hosts' "| " lines.
        std::function<void(const std::string&)> output;
        // How long a host may take to start or to answer one line.
        std::chrono::milliseconds hostTimeout { HostProcess::defaultTimeout };
        // The hosts' clock follows the time of day (a live device) instead of the virtual clock.
        bool wallClock { false };
    };

    static constexpr double startOfTime { Clock::startOfVirtualTime };
    static constexpr const char* settingsStorePath { KnownDevicePaths::settingsStore };
    static constexpr const char* unlockTimeStorePath { KnownDevicePaths::unlockTimeStore };
    static constexpr const char* changeNotification { KnownDevicePaths::changeNotification };
    static constexpr const char* photoLibraryPath { KnownDevicePaths::photoAlbum };

    explicit Session(Options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays one line as written in a scenario file. Blank and comment lines pass.
    LineResult execute(std::string_view line);
    // Plays the lines of a scenario file in order and stops at the first that fails. `echo`,
    // when given, sees each line that is not blank before it runs (--verbose).
    FileResult play(std::istream& lines, const std::function<void(const std::string&)>& echo = {});
    // Ends every host process (EOF, then a kill for one that stays).
    void endHosts();
    bool isRunning(const std::string& process) const { return m_hosts.contains(process); }

    double clock() const { return m_clock; }

private:
    using Arguments = std::span<const std::string>;

    LineResult hostLine(const std::string& process, Arguments);
    LineResult snapshot(Arguments);
    LineResult device(Arguments);
    LineResult statusbar(Arguments);
    LineResult clockLine(Arguments);
    LineResult restart(Arguments);
    LineResult resize(Arguments);

    // Driver lines that act on the device's files (DeviceLines.cpp).
    LineResult store(Arguments);
    LineResult times(Arguments);
    LineResult notify(Arguments);
    LineResult apps(Arguments);
    LineResult file(Arguments);
    LineResult album(Arguments);
    LineResult log(Arguments);

    HostProcess* host(const std::string& process, std::string& whyNot);
    std::filesystem::path localFile(std::string_view) const;

    Options m_options;
    double m_clock { startOfTime };
    double m_screenWidth { UIScreen::defaultSize.width };
    double m_screenHeight { UIScreen::defaultSize.height };
    bool m_statusBarHidden { false };
    std::optional<std::vector<double>> m_insets;
    // Screen and status bar are fixed once a host line has run.
    bool m_hostLineSeen { false };
    std::map<std::string, std::unique_ptr<HostProcess>> m_hosts;
};
