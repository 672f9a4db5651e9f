/*
 * Renders a PlistValue as one line of the old text form, recursing through arrays and
 * dictionaries. Text stays bare only when every character is plain; otherwise it is quoted, with
 * quote, backslash, newline and tab escaped. Dictionary entries come in the map's key order, each
 * followed by "; ".
 */
#include "platform/foundation/PlistDescription.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace {

bool isPlainWord(const std::string& text)
{
    // Empty text is never plain, so it prints as two quote marks.
    if (text.empty())
        return false;
    // Every byte of a multi-byte UTF-8 character fails this test, so non-ASCII text is always
    // quoted.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$'
            || c == '/' || c == ':' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

std::string quoted(const std::string& text)
{
    if (isPlainWord(text))
        return text;
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string realText(double number)
{
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string dateText(const PlistDate& date)
{
    // Property-list dates count from 2001-01-01.
    constexpr double referenceDate = 978307200;
    // Adds the Unix time of the reference date and floors, so fractions drop: 0.75 seconds prints
    // as 2001-01-01 00:00:00 +0000.
    std::time_t seconds = static_cast<std::time_t>(std::floor(date.secondsSinceReferenceDate + referenceDate));
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return buffer;
}

}

namespace PropertyList {

std::string description(const PlistValue& value)
{
    if (auto* flag = value.asBool())
        return *flag ? "1" : "0";
    if (auto* integer = value.asInteger())
        return std::to_string(*integer);
    if (auto* real = value.asReal())
        return realText(*real);
    if (auto* text = value.asString())
        return quoted(*text);
    if (auto* data = value.asData()) {
        static constexpr char digits[] = "0123456789abcdef";
        std::string out = "<";
        for (auto byte : data->bytes) {
            // Each byte becomes two lowercase hex digits, high nibble first: 0x0a prints as 0a.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        return out + ">";
    }
    if (auto* date = value.asDate())
        return dateText(*date);
    if (auto* array = value.asArray()) {
        std::string out = "(";
        for (size_t i = 0; i < array->size(); ++i)
            out += (i ? ", " : "") + description((*array)[i]);
        return out + ")";
    }
    // The other seven types of the variant were handled above, so only a dictionary reaches here
    // and asDictionary is not null.
    std::string out = "{";
    for (auto& [key, item] : *value.asDictionary())
        out += quoted(key) + " = " + description(item) + "; ";
    return out + "}";
}

}

std::string PlistValue::description() const { return PropertyList::description(*this); }
