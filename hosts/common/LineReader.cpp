/*
 * Gathers piped bytes into m_partial up to each newline. It then queues the line, or TooLong in
 * its place, for next() to hand out in order.
 */
#include "hosts/common/LineReader.h"

void LineReader::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        auto newline = bytes.find('\n');
        auto piece = bytes.substr(0, newline);
        // A line of exactly m_maximumBytes is kept; one byte more, even across several appends,
        // marks it too long.
        if (!m_tooLong && m_partial.size() + piece.size() > m_maximumBytes) {
            m_tooLong = true;
            // Swapping with an empty string frees the buffer, which clear() would keep.
            std::string().swap(m_partial);
        }
        if (!m_tooLong)
            m_partial.append(piece);
        if (newline == std::string_view::npos)
            return;
        endLine();
        bytes.remove_prefix(newline + 1);
    }
}

void LineReader::finish()
{
    if (m_tooLong || !m_partial.empty())
        endLine();
}

void LineReader::endLine()
{
    if (m_tooLong)
        m_lines.emplace_back(Status::TooLong, std::string());
    else
        m_lines.emplace_back(Status::Line, std::move(m_partial));
    m_partial.clear();
    m_tooLong = false;
}

LineReader::Status LineReader::next(std::string& line)
{
    if (m_lines.empty())
        return Status::None;
    auto [status, text] = std::move(m_lines.front());
    m_lines.pop_front();
    line = std::move(text);
    return status;
}
