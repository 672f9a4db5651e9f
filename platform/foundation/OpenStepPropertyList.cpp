// The old text form of property lists, as NeXTSTEP wrote them and Foundation still reads them:
//   { AllLockOn = yes; "com.example.notes" = 1; List = (a, "b c"); Blob = <0fbd 77>; }
// Strings quoted or bare, arrays in parentheses, data in angle brackets, C comments. The form
// has no numbers, booleans or dates: every scalar is a string (or data), and the readers'
// rules for strings give it its meaning. libplist of this Debian cannot read it.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ReadLimits.h"

#include <cstdint>

namespace {

// The same bounds as the other readers: hostile files must not exhaust the stack or the memory.
constexpr int maximumDepth = 256;

class OpenStepReader {
public:
    OpenStepReader(std::string_view bytes, const ReadLimits::PropertyListLimits& limits)
        : m_limits(limits)
        , m_text(bytes)
    {
    }

    std::optional<PlistValue> read()
    {
        if (m_text.size() > m_limits.fileBytes)
            return std::nullopt;
        // A UTF-8 byte order mark says nothing here.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_position = 3;
        if (!skipSpace() || atEnd())
            return std::nullopt;
        auto top = value(0);
        if (!top || !skipSpace())
            return std::nullopt;
        // A strings file: `key = value;` pairs without the braces.
        if (top->isString() && !atEnd() && peek() == '=') {
            PlistDictionary entries;
            if (!dictionaryEntries(entries, std::move(*top->asString()), 0, '\0'))
                return std::nullopt;
            return PlistValue(std::move(entries));
        }
        if (!atEnd())
            return std::nullopt;
        return top;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }

    // Counts values (keys and containers too) and the bytes of text and data they hold;
    // false past a limit.
    bool count(std::uint64_t values, std::uint64_t bytes)
    {
        m_values += values;
        m_expandedBytes += bytes;
        return m_values <= m_limits.values && m_expandedBytes <= m_limits.expandedBytes;
    }
    char peek() const { return m_text[m_position]; }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    // Bare strings hold letters, digits and `_$+/:.-`, nothing else.
    static bool isBare(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '+'
            || c == '/' || c == ':' || c == '.' || c == '-';
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Skips white space and comments; false on a comment that never ends.
    bool skipSpace()
    {
        while (!atEnd()) {
            char c = peek();
            if (isSpace(c)) {
                ++m_position;
                continue;
            }
            if (c != '/' || m_position + 1 >= m_text.size())
                return true;
            char next = m_text[m_position + 1];
            if (next == '/') {
                auto end = m_text.find('\n', m_position);
                m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (next == '*') {
                auto end = m_text.find("*/", m_position + 2);
                if (end == std::string_view::npos)
                    return false;
                m_position = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // Past the character `c` after optional space, or false.
    bool expect(char c)
    {
        if (!skipSpace() || atEnd() || peek() != c)
            return false;
        ++m_position;
        return true;
    }

    std::optional<PlistValue> value(int depth)
    {
        if (depth > maximumDepth || !count(1, 0))
            return std::nullopt;
        if (!skipSpace() || atEnd())
            return std::nullopt;
        char c = peek();
        if (c == '{') {
            ++m_position;
            PlistDictionary entries;
            if (!skipSpace() || atEnd())
                return std::nullopt;
            if (peek() == '}') {
                ++m_position;
                return PlistValue(std::move(entries));
            }
            auto key = string();
            if (!key || !skipSpace() || !dictionaryEntries(entries, std::move(*key), depth, '}'))
                return std::nullopt;
            return PlistValue(std::move(entries));
        }
        if (c == '(')
            return array(depth);
        if (c == '<')
            return data();
        auto text = string();
        if (!text || !count(0, text->size()))
            return std::nullopt;
        return PlistValue(std::move(*text));
    }

    // `key = value;` pairs, the first key already read, up to `close` (or the end of the text
    // when `close` is NUL). The `;` before the closing brace may be left out.
    bool dictionaryEntries(PlistDictionary& entries, std::string key, int depth, char close)
    {
        for (;;) {
            if (!expect('='))
                return false;
            auto item = value(depth + 1);
            if (!item || !skipSpace() || !count(1, key.size()))
                return false;
            entries.insert_or_assign(std::move(key), std::move(*item));
            bool separated = !atEnd() && peek() == ';';
            if (separated) {
                ++m_position;
                if (!skipSpace())
                    return false;
            }
            if (atEnd())
                return close == '\0' && separated;
            if (peek() == close) {
                ++m_position;
                return true;
            }
            if (!separated)
                return false;
            auto next = string();
            if (!next)
                return false;
            key = std::move(*next);
        }
    }

    std::optional<PlistValue> array(int depth)
    {
        ++m_position;
        PlistArray items;
        if (!skipSpace() || atEnd())
            return std::nullopt;
        if (peek() == ')') {
            ++m_position;
            return PlistValue(std::move(items));
        }
        for (;;) {
            auto item = value(depth + 1);
            if (!item || !skipSpace() || atEnd())
                return std::nullopt;
            items.push_back(std::move(*item));
            char c = peek();
            ++m_position;
            if (c == ')')
                return PlistValue(std::move(items));
            if (c != ',')
                return std::nullopt;
            // A comma may end the list.
            if (!skipSpace() || atEnd())
                return std::nullopt;
            if (peek() == ')') {
                ++m_position;
                return PlistValue(std::move(items));
            }
        }
    }

    // `<` hex digits, white space between them as it comes, `>`: whole bytes only.
    std::optional<PlistValue> data()
    {
        ++m_position;
        PlistData result;
        int high = -1;
        while (!atEnd()) {
            char c = m_text[m_position++];
            if (c == '>') {
                if (high >= 0 || !count(0, result.bytes.size()))
                    return std::nullopt;
                return PlistValue(std::move(result));
            }
            if (isSpace(c))
                continue;
            int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            if (high < 0) {
                high = digit;
            } else {
                result.bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> string()
    {
        if (atEnd())
            return std::nullopt;
        char c = peek();
        if (c == '"' || c == '\'')
            return quoted(c);
        size_t start = m_position;
        while (!atEnd() && isBare(peek()))
            ++m_position;
        if (m_position == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_position - start));
    }

    static void appendUTF8(std::string& out, std::uint32_t codePoint)
    {
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | codePoint >> 6);
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xE0 | codePoint >> 12);
            out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | codePoint >> 18);
            out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }

    // Up to four hex digits after `\U`: one UTF-16 unit.
    std::uint32_t unicodeUnit()
    {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4 && !atEnd() && hexDigit(peek()) >= 0; ++i)
            unit = unit << 4 | static_cast<std::uint32_t>(hexDigit(m_text[m_position++]));
        return unit;
    }

    std::optional<std::string> quoted(char quote)
    {
        ++m_position;
        std::string out;
        while (!atEnd()) {
            char c = m_text[m_position++];
            if (c == quote)
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            c = m_text[m_position++];
            switch (c) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'U': {
                std::uint32_t unit = unicodeUnit();
                // A surrogate pair is two escapes; half of one stands for nothing readable.
                if (unit >= 0xD800 && unit < 0xDC00 && m_text.substr(m_position, 2) == "\\U") {
                    size_t back = m_position;
                    m_position += 2;
                    std::uint32_t low = unicodeUnit();
                    if (low >= 0xDC00 && low < 0xE000) {
                        appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                    m_position = back;
                }
                appendUTF8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits: one character of the file's 8-bit range.
                    std::uint32_t code = static_cast<std::uint32_t>(c - '0');
                    for (int i = 0; i < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + static_cast<std::uint32_t>(m_text[m_position++] - '0');
                    appendUTF8(out, code);
                } else {
                    // `\"`, `\'`, `\\` and any other character stand for themselves.
                    out += c;
                }
            }
        }
        return std::nullopt;
    }

    const ReadLimits::PropertyListLimits m_limits;
    std::string_view m_text;
    size_t m_position { 0 };
    std::uint64_t m_values { 0 };
    std::uint64_t m_expandedBytes { 0 };
};

}

namespace PropertyList {

std::optional<PlistValue> parseOpenStep(std::string_view bytes, const ReadLimits::PropertyListLimits& limits) { return OpenStepReader(bytes, limits).read(); }

}
