#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

// A scenario file written as a person plays the device: each line reaches the file as soon as
// every line before it is known (a crash of the window loses nothing already done). A line
// whose text comes later (what the screen shows, asked of a host) holds its place until then.
// The file is the person's own: made 0600, never through a symbolic link.
class SessionRecord {
public:
    // Opens (and empties) the file; nullopt with a reason when it cannot be written safely.
    static std::optional<SessionRecord> open(const std::filesystem::path&, std::string& why);
    SessionRecord(SessionRecord&&) noexcept;
    SessionRecord& operator=(SessionRecord&&) noexcept;
    ~SessionRecord();

    // An action: written after the pause before it, when the pause could matter to a replay.
    void line(const std::string&);
    // A place for a line known later; `fill` it (an empty text drops the place).
    std::size_t reserve();
    void fill(std::size_t place, const std::string&);
    // Time passes from now on as a pause before the next action.
    void markAction();

    // Pauses shorter than this are not written: replay needs the time only where a timer could
    // fire (a long press, an error that clears, the memory-unlock time).
    static constexpr double recordedPause = 0.25;

private:
    explicit SessionRecord(int fd);
    void writeReady();

    struct Entry {
        std::size_t place { 0 };
        std::optional<std::string> text;
    };

    int m_fd { -1 };
    std::deque<Entry> m_entries;
    std::size_t m_nextPlace { 1 };
    bool m_hasLines { false };
    double m_pendingPause { 0 };
    std::chrono::steady_clock::time_point m_lastAction;
};
