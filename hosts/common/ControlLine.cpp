/*
 * Reads and writes the words and numbers of control lines. split() reads back exactly what quote()
 * and join() write, under the same escape rules. number() checks the form with isDecimal before
 * converting with std::from_chars, and format() writes fixed decimals in that same form; every
 * reader returns nothing for leftover text.
 */
#include "hosts/common/ControlLine.h"

#include <charconv>
#include <cmath>

namespace ControlLine {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal form of number(): -?(digits[.digits] | .digits)
bool isDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    std::size_t digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fraction = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++fraction;
        // A point needs digits after it, so "5." fails, while ".5" passes because digits on both
        // sides of the point count together.
        if (fraction == 0)
            return false;
        digits += fraction;
    }
    // i must reach the end, so "1x" fails; a lone "-" has no digits and fails too.
    return digits > 0 && i == text.size();
}

}

Words split(std::string_view line)
{
    Words result;
    std::string word;
    bool inWord = false;
    bool inQuotes = false;

    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            inWord = true;
            continue;
        }
        if (inQuotes) {
            if (c == '"')
                inQuotes = false;
            else
                word += c;
            continue;
        }
        if (isSpace(c)) {
            // inWord, not a non-empty word, decides: `""` sets it while appending nothing, so `a
            // "" b` gives three words.
            if (inWord)
                result.words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // A # starts a comment only at the start of a word: "a#b" is one word.
        if (c == '#' && !inWord)
            break;
        if (c == '"') {
            inQuotes = true;
            inWord = true;
            continue;
        }
        word += c;
        inWord = true;
    }

    // An open quote voids the whole line, and the words read before it are not kept.
    if (inQuotes) {
        result.words.clear();
        result.error = "unterminated quote";
        return result;
    }
    if (inWord)
        result.words.push_back(std::move(word));
    return result;
}

std::string quote(std::string_view word)
{
    // Empty is never plain, so it is written as `""`, which split reads back as the empty word.
    bool plain = !word.empty();
    for (char c : word) {
        if (isSpace(c) || c == '"' || c == '\\' || c == '#')
            plain = false;
    }
    if (plain)
        return std::string(word);

    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string join(std::span<const std::string> words)
{
    std::string out;
    for (auto& word : words) {
        // quote never returns an empty string, so each word after the first gets exactly one space
        // before it.
        if (!out.empty())
            out += ' ';
        out += quote(word);
    }
    return out;
}

std::optional<double> number(std::string_view text)
{
    if (!isDecimal(text))
        return std::nullopt;
    double value = 0;
    // The fixed format refuses exponents, a value too large for a double comes back as an error,
    // and the end check rejects anything left unread.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc {} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(std::string_view text)
{
    std::int64_t value = 0;
    // Only a digit, or a minus with something after it, may lead. from_chars then reports a value
    // outside the 64-bit range, such as "9223372036854775808", as an error.
    if (text.empty() || !(isDigit(text.front()) || (text.front() == '-' && text.size() > 1)))
        return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::vector<double>> numbers(std::string_view text, std::size_t count)
{
    std::vector<double> values;
    for (;;) {
        auto comma = text.find(',');
        auto value = number(text.substr(0, comma));
        if (!value)
            return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Every piece is read before the count is checked, so "1,2,3" with count 2 fails, as does an
    // empty piece such as "1,,2".
    if (values.size() != count)
        return std::nullopt;
    return values;
}

std::string format(double value)
{
    // Written out in full, the largest double has 309 digits and the smallest 324 places.
    char buffer[400];
    // The fixed format with no precision gives the shortest digits that read back as the same
    // double, never an exponent.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc {})
        return "0";
    return std::string(buffer, end);
}

std::optional<std::pair<double, double>> size(std::string_view text)
{
    // The text is split at the first x: "375x667" gives (375, 667). "3x4x5" fails because "4x5" is
    // no number, and "0x5" fails because a side must exceed zero.
    auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    auto width = number(text.substr(0, x));
    auto height = number(text.substr(x + 1));
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

}
