#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// Cuts the bytes of a pipe into lines as they arrive, holding no line longer than its limit: the
// rest of a runaway line is dropped up to its newline and the line is reported as too long, so
// a line of any length costs at most the limit.
class LineReader {
public:
    enum class Status {
        None,
        Line,
        TooLong,
    };

    explicit LineReader(std::size_t maximumBytes)
        : m_maximumBytes(maximumBytes)
    {
    }

    void append(std::string_view bytes);
    // At the end of the input: a last line without its newline still counts.
    void finish();
    // The next whole line (without its newline), or that it was too long, or None yet.
    Status next(std::string& line);

private:
    void endLine();

    std::size_t m_maximumBytes;
    std::string m_partial;
    bool m_tooLong { false };
    std::deque<std::pair<Status, std::string>> m_lines;
};
