#include "hosts/common/ReplyFrame.h"

#include <optional>

namespace ReplyFrame {

namespace {

constexpr std::string_view outputPrefix = "| ";
constexpr std::string_view failPrefix = "fail ";

// The length of the UTF-8 character at the start of `text` and its code point, or nullopt when
// the bytes there are no UTF-8 (a stray continuation, a short or overlong sequence, a surrogate).
std::optional<std::pair<std::size_t, char32_t>> utf8Character(std::string_view text)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller always passes a nonempty text, so reading byte 0 is in range.
    unsigned char lead = byte(0);
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // A lead byte of the form 10xxxxxx or 11111xxx leaves length 0, and a sequence that the text
    // ends inside is refused as well.
    if (length == 0 || length > text.size())
        return std::nullopt;
    // The lead byte keeps only the bits below its length marker: 0x7F >> 2 is 0x1F for a two-byte
    // lead, 0x0F for three and 0x07 for four; a one-byte character is its own code.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // These are the smallest code points each length may carry, indexed by length, so an overlong
    // form such as C0 80 for U+0000 is refused.
    constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return std::pair(length, code);
}

// Characters that end a line for some reader, or turn the order of a line around on a terminal.
bool isLayoutControl(char32_t code)
{
    return code == 0x85 || code == 0x2028 || code == 0x2029 || code == 0x061C || code == 0x200E || code == 0x200F
        || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string hex(unsigned value, int digits)
{
    static constexpr char digitsOf[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += digitsOf[(value >> shift) & 0xF];
    return out;
}

// The escaped form of the character at the start of `text`, and how many bytes it took.
std::pair<std::string, std::size_t> escapedCharacter(std::string_view text)
{
    auto c = static_cast<unsigned char>(text.front());
    switch (c) {
    case '\\': return { "\\\\", 1 };
    case '\n': return { "\\n", 1 };
    case '\r': return { "\\r", 1 };
    case '\t': return { "\\t", 1 };
    }
    // The remaining C0 controls and DEL are written as two hex digits, so the byte 0x1B becomes
    // \x1B.
    if (c < 0x20 || c == 0x7F)
        return { "\\x" + hex(c, 2), 1 };
    auto character = utf8Character(text);
    // A byte that starts no valid UTF-8 character is escaped alone and the scan resumes at the
    // next byte, so each stray byte of a broken sequence gets its own \xHH.
    if (!character)
        return { "\\x" + hex(c, 2), 1 };
    auto [length, code] = *character;
    if (isLayoutControl(code))
        return { "\\u" + hex(static_cast<unsigned>(code), 4), length };
    return { std::string(text.substr(0, length)), length };
}

// The character that `\\`, `\n`, `\r` or `\t` stands for.
std::optional<char> singleCharacterEscape(char kind)
{
    switch (kind) {
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    }
    return std::nullopt;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<unsigned> hexValue(std::string_view digits)
{
    unsigned value = 0;
    for (char c : digits) {
        int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

void appendUTF8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}

std::string escape(std::string_view text, std::size_t maximumBytes)
{
    // Room kept for the note that says what was cut, and the last place the cut could go.
    constexpr std::size_t noteBytes = 48;
    // With the default SIZE_MAX nothing is ever cut. For maximumBytes 100, room is 52: the last
    // character boundary whose escaped output fits in 52 bytes is remembered, which leaves 48
    // bytes for the note if a later piece would pass 100.
    const std::size_t room = maximumBytes > noteBytes ? maximumBytes - noteBytes : 0;
    std::size_t cutBytes = 0, cutText = 0;
    std::string out;
    for (std::size_t consumed = 0; consumed < text.size();) {
        auto [piece, length] = escapedCharacter(text.substr(consumed));
        // On overflow the output is rolled back to the remembered boundary, and the note counts
        // the input bytes not taken from that point on, not escaped bytes.
        if (out.size() + piece.size() > maximumBytes) {
            out.resize(cutBytes);
            return out + " [" + std::to_string(text.size() - cutText) + " more bytes cut]";
        }
        out += piece;
        consumed += length;
        // Once the output has passed room, the cut point stops moving forward.
        if (out.size() <= room) {
            cutBytes = out.size();
            cutText = consumed;
        }
    }
    return out;
}

std::string unescape(std::string_view escaped)
{
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        // A backslash that is the last character has no kind and is kept literally.
        char kind = i + 1 < escaped.size() ? escaped[i + 1] : '\0';
        if (c != '\\' || kind == '\0') {
            out += c;
            continue;
        }
        if (auto single = singleCharacterEscape(kind)) {
            out += *single;
            ++i;
            continue;
        }
        std::size_t digits = kind == 'x' ? 2 : 4;
        auto value = (kind == 'x' || kind == 'u') && i + 2 + digits <= escaped.size() ? hexValue(escaped.substr(i + 2, digits)) : std::nullopt;
        if (!value) {
            out += c;
            continue;
        }
        if (kind == 'x')
            out += static_cast<char>(*value);
        else
            appendUTF8(out, static_cast<char32_t>(*value));
        // This skips the kind letter and the digits; the loop's own ++i skips the backslash.
        i += 1 + digits;
    }
    return out;
}

std::string write(std::span<const std::string> output, std::string_view failure)
{
    std::string frame;
    for (auto& line : output)
        frame.append(outputPrefix).append(escape(line, maximumLineBytes - outputPrefix.size())).append("\n");
    if (failure.empty())
        frame += "ok\n";
    else
        frame.append(failPrefix).append(escape(failure, maximumLineBytes - failPrefix.size())).append("\n");
    return frame;
}

Line read(std::string_view line)
{
    // Exact matches are tested first, so a bare `fail` is a failure with no text while `fail X` is
    // caught by the prefix test; anything else is Other.
    if (line == "ok")
        return { Kind::Ok, {} };
    if (line == "ready")
        return { Kind::Ready, {} };
    if (line == "fail")
        return { Kind::Fail, {} };
    if (line.starts_with(failPrefix))
        return { Kind::Fail, unescape(line.substr(failPrefix.size())) };
    if (line.starts_with(outputPrefix))
        return { Kind::Output, unescape(line.substr(outputPrefix.size())) };
    return { Kind::Other, std::string(line) };
}

}
