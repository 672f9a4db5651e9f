// The XML writer, and the atomic writing of a dictionary to a file.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListInternal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace PropertyListInternal;

namespace {

// Only the characters that can end or open markup in element content are escaped, plus the
// carriage return; quotes and every other byte, including ones that are not valid UTF-8, are
// copied unchanged.
void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            // A raw carriage return would be folded into a line feed by every XML reader.
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

void appendBase64(std::string& out, const std::vector<std::uint8_t>& bytes, std::string_view indent)
{
    // The encoded text is cut into lines of 68 characters, each prefixed with the element's indent
    // and ended with a newline.
    constexpr size_t lineLength = 68;
    std::string encoded;
    // Four characters for each started group of three bytes, e.g. 5 bytes reserve (7 / 3) * 4 = 8.
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    // Each group of three bytes is packed into 24 bits, and missing bytes count as zero. For one
    // byte 0x4D the chunk is 0x4D0000, giving indexes 19 and 16, so "TQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= bytes[i + 2];
        encoded += base64Alphabet[(chunk >> 18) & 63];
        encoded += base64Alphabet[(chunk >> 12) & 63];
        encoded += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        encoded += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    // Empty data writes no line at all, and the last line may be shorter than 68 because append
    // stops at the end of the string.
    for (size_t i = 0; i < encoded.size(); i += lineLength) {
        out += indent;
        out.append(encoded, i, lineLength);
        out += '\n';
    }
}

void appendReal(std::string& out, double value)
{
    // NaN and the infinities have no digits, so they are written as words.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
        return;
    }
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back as the same double, and 32
    // characters are enough for it.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// The dates the reader accepts run from year -999 to 9999 (four characters of year), so the
// writer writes that whole range, and every fraction of a second, back as it was read.
void appendDate(std::string& out, PlistDate date)
{
    // Both bounds are seconds relative to the 2001 reference date. They are computed once, and the
    // latest is the last second of 9999-12-31.
    static const double earliest = static_cast<double>(daysFromCivil(-999, 1, 1) * 86400 - referenceDateOffset);
    static const double latest = static_cast<double>(daysFromCivil(9999, 12, 31) * 86400 + 86399 - referenceDateOffset);
    double value = date.secondsSinceReferenceDate;
    // NaN becomes the reference date itself. A clamped date keeps no fraction, because its whole
    // second no longer matches floor(value).
    double whole = std::isnan(value) ? 0 : std::clamp(std::floor(value), earliest, latest);
    double fraction = whole == std::floor(value) ? value - whole : 0;
    // A fraction a hair below one can round up to one; it is then the next whole second.
    if (fraction >= 1 && whole < latest) {
        whole += 1;
        fraction = 0;
    }
    auto unixSeconds = static_cast<std::int64_t>(whole) + referenceDateOffset;
    // Floor division, so a negative time falls on the day before. Unix second -1 gives day -1 and
    // second 86399, which is 1969-12-31T23:59:59.
    std::int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    std::int64_t secondOfDay = unixSeconds - days * 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char buffer[64];
    // A negative year is written as '-' and three digits, e.g. -5 as "-005", which keeps the year
    // at four characters.
    std::snprintf(buffer, sizeof buffer, year < 0 ? "-%03lld-%02u-%02uT%02lld:%02lld:%02lld" : "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
        static_cast<long long>(year < 0 ? -year : year), month, day, static_cast<long long>(secondOfDay / 3600),
        static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    out += buffer;
    if (fraction > 0 && fraction < 1) {
        // The shortest digits that read back as the same fraction; a fraction of a tiny date
        // may need hundreds of them.
        std::array<char, 1100> digits;
        // The fixed form of a fraction below one reads "0.xxx". Skipping its first character
        // appends ".xxx" after the seconds, and if the digits do not fit, the fraction is left
        // out.
        auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), fraction, std::chars_format::fixed);
        if (error == std::errc {})
            out.append(digits.data() + 1, end);
    }
    out += 'Z';
}

void appendValue(std::string& out, const PlistValue&, int depth);

// The caller has already indented the opening tag. Keys go one tab deeper than `indent`, values go
// through appendValue at depth + 1, and the closing tag has no newline, so the caller adds it.
void appendDictionary(std::string& out, const PlistDictionary& dictionary, int depth, std::string_view indent)
{
    if (dictionary.empty()) {
        out += "<dict/>";
        return;
    }
    out += "<dict>\n";
    for (const auto& [key, element] : dictionary) {
        out += indent;
        out += "\t<key>";
        appendEscaped(out, key);
        out += "</key>\n";
        appendValue(out, element, depth + 1);
    }
    out += indent;
    out += "</dict>";
}

void appendValue(std::string& out, const PlistValue& value, int depth)
{
    // Each value starts on its own line, indented with one tab per level of depth, and appendValue
    // ends it with a newline.
    std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    std::visit(
        [&](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, bool>) {
                out += item ? "<true/>" : "<false/>";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += "<integer>";
                out += std::to_string(item);
                out += "</integer>";
            } else if constexpr (std::is_same_v<T, double>) {
                out += "<real>";
                appendReal(out, item);
                out += "</real>";
            } else if constexpr (std::is_same_v<T, std::string>) {
                out += "<string>";
                appendEscaped(out, item);
                out += "</string>";
            } else if constexpr (std::is_same_v<T, PlistData>) {
                // The base64 lines sit at the same indent as the tag that holds them.
                out += "<data>\n";
                appendBase64(out, item.bytes, indent);
                out += indent;
                out += "</data>";
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                out += "<date>";
                appendDate(out, item);
                out += "</date>";
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                // An empty container is written as a single self-closing tag, the same as an empty
                // dictionary.
                if (item.empty()) {
                    out += "<array/>";
                    return;
                }
                out += "<array>\n";
                for (const auto& element : item)
                    appendValue(out, element, depth + 1);
                out += indent;
                out += "</array>";
            } else if constexpr (std::is_same_v<T, PlistDictionary>) {
                appendDictionary(out, item, depth, indent);
            }
        },
        value.storage());
    out += '\n';
}

// Only a NUL character makes text unwritable; other control characters pass through appendEscaped
// as they are.
bool fitsXML(std::string_view text) { return text.find('\0') == std::string_view::npos; }

bool isDictionaryWritableAsXML(const PlistDictionary& dictionary)
{
    return std::all_of(dictionary.begin(), dictionary.end(),
        [](auto& entry) { return fitsXML(entry.first) && PropertyList::isWritableAsXML(entry.second); });
}

constexpr std::string_view documentStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                           "<plist version=\"1.0\">\n";
constexpr std::string_view documentEnd = "</plist>\n";

}

namespace PropertyList {

std::string serializeXML(const PlistValue& value)
{
    std::string out(documentStart);
    appendValue(out, value, 0);
    out += documentEnd;
    return out;
}

// Only strings and dictionary keys are checked, searching arrays and dictionaries recursively.
// Every other kind of value is always writable.
bool isWritableAsXML(const PlistValue& value)
{
    if (auto* text = value.asString())
        return fitsXML(*text);
    if (auto* array = value.asArray())
        return std::all_of(array->begin(), array->end(), [](auto& item) { return isWritableAsXML(item); });
    if (auto* dictionary = value.asDictionary())
        return isDictionaryWritableAsXML(*dictionary);
    return true;
}

// A dictionary is refused as a whole if any key or string in it holds a NUL. Otherwise the
// document is built in memory and handed to writeFileAtomically, and its result is returned.
bool writeToFile(const PlistDictionary& dictionary, std::string_view devicePath, FileSystem::FileAccess access)
{
    if (!isDictionaryWritableAsXML(dictionary))
        return false;
    std::string out(documentStart);
    appendDictionary(out, dictionary, 0, {});
    // appendDictionary leaves the closing tag without a newline, unlike appendValue.
    out += '\n';
    out += documentEnd;
    return FileSystem::writeFileAtomically(devicePath, out, access);
}

}
