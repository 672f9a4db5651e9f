// The XML reader: pugixml parses the document, a bounded walk turns it into values.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListInternal.h"
#include "platform/foundation/ReadLimits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <pugixml.hpp>

using namespace PropertyListInternal;

namespace {

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > limit + 1)
            return std::nullopt;
        return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range values come back as an error but are still readable numbers: keep the
    // infinity or zero that the text stands for.
    if (error == std::errc::result_out_of_range)
        error = {};
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

// "2001-01-01T00:00:00Z", the only form that property lists write.
std::optional<PlistDate> parseDate(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 20 || text.back() != 'Z')
        return std::nullopt;
    auto field = [&](size_t offset, size_t length, int& out) {
        auto [end, error] = std::from_chars(text.data() + offset, text.data() + offset + length, out);
        return error == std::errc {} && end == text.data() + offset + length;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour) || !field(14, 2, minute)
        || !field(17, 2, second))
        return std::nullopt;
    double fraction = 0;
    if (text.size() > 20) {
        if (text[19] != '.')
            return std::nullopt;
        auto digits = text.substr(19, text.size() - 20);
        auto parsed = parseReal(std::string("0").append(digits));
        if (!parsed || digits.size() < 2)
            return std::nullopt;
        fraction = *parsed;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::int64_t unixSeconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400
        + hour * 3600 + minute * 60 + second;
    return PlistDate { static_cast<double>(unixSeconds - referenceDateOffset) + fraction };
}

std::optional<PlistData> decodeBase64(std::string_view text)
{
    static const auto table = [] {
        std::array<std::int8_t, 256> values {};
        values.fill(-1);
        for (size_t i = 0; i < base64Alphabet.size(); ++i)
            values[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<std::int8_t>(i);
        return values;
    }();
    PlistData data;
    data.bytes.reserve(text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        std::int8_t value = table[static_cast<unsigned char>(c)];
        if (value < 0 || padding > 0)
            return std::nullopt;
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            data.bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    if (padding > 2 || bits >= 6)
        return std::nullopt;
    return data;
}

// pugixml reader. The document is parsed without recursion; the walk below is bounded.
// Text that is an element's first child is kept in the element itself (parse_embed_pcdata),
// which halves the nodes of a property list.
class PugiReader {
public:
    // Bytes that must stay as they are go through the same in-place parse on a copy (pugixml's
    // own load_buffer would copy them too), so that every reader reads a file alike.
    std::optional<PlistValue> read(std::string_view bytes)
    {
        std::string copy(bytes);
        return readInPlace(copy);
    }

    // The bytes are parsed where they lie, saving a copy of the file. They end in a NUL:
    // pugixml takes the last byte for the end of the text, and without the NUL, a NUL inside a
    // closing tag followed by a final '>' passed for its end.
    std::optional<PlistValue> readInPlace(std::string& bytes)
    {
        bytes.push_back('\0');
        pugi::xml_document document;
        if (!document.load_buffer_inplace(bytes.data(), bytes.size(), parseOptions))
            return std::nullopt;
        return readDocument(document);
    }

private:
    static constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

    std::optional<PlistValue> readDocument(const pugi::xml_document& document)
    {
        auto root = onlyElement(document);
        if (!root || std::string_view(root.name()) != "plist")
            return std::nullopt;
        auto top = onlyElement(root);
        if (!top)
            return std::nullopt;
        return value(top, 0);
    }

    static bool isBlank(const char* text) { return trimmed(text).empty(); }

    // Whitespace between elements means nothing; any other text there is malformed.
    static bool isSignificant(pugi::xml_node node) { return !(node.type() == pugi::node_pcdata && isBlank(node.value())); }

    // The one element inside `node`, or an empty node when there is none, more, or loose text.
    static pugi::xml_node onlyElement(pugi::xml_node node)
    {
        if (!isBlank(node.value()))
            return {};
        pugi::xml_node found;
        for (auto child : node.children()) {
            if (!isSignificant(child))
                continue;
            if (child.type() != pugi::node_element || found)
                return {};
            found = child;
        }
        return found;
    }

    static std::optional<std::string> text(pugi::xml_node node)
    {
        std::string joined = node.value();
        for (auto child : node.children()) {
            if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
                return std::nullopt;
            joined += child.value();
        }
        return joined;
    }

    std::optional<PlistValue> value(pugi::xml_node node, int depth)
    {
        if (depth > maximumDepth)
            return std::nullopt;
        std::string_view name = node.name();
        if (name == "dict")
            return dictionary(node, depth);
        if (name == "array")
            return array(node, depth);
        if (name == "true" || name == "false") {
            if (!isBlank(node.value()) || node.first_child())
                return std::nullopt;
            return PlistValue(name == "true");
        }
        auto content = text(node);
        if (!content)
            return std::nullopt;
        if (name == "string")
            return PlistValue(std::move(*content));
        if (name == "integer") {
            if (auto integer = parseInteger(*content))
                return PlistValue(*integer);
            return std::nullopt;
        }
        if (name == "real") {
            if (auto real = parseReal(*content))
                return PlistValue(*real);
            return std::nullopt;
        }
        if (name == "data") {
            if (auto data = decodeBase64(*content))
                return PlistValue(std::move(*data));
            return std::nullopt;
        }
        if (name == "date") {
            if (auto date = parseDate(*content))
                return PlistValue(*date);
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<PlistValue> dictionary(pugi::xml_node node, int depth)
    {
        if (!isBlank(node.value()))
            return std::nullopt;
        PlistDictionary result;
        std::optional<std::string> key;
        for (auto child : node.children()) {
            if (!isSignificant(child))
                continue;
            if (child.type() != pugi::node_element)
                return std::nullopt;
            if (!key) {
                if (std::string_view(child.name()) != "key")
                    return std::nullopt;
                key = text(child);
                if (!key)
                    return std::nullopt;
                continue;
            }
            auto item = value(child, depth + 1);
            if (!item)
                return std::nullopt;
            // Writers put keys in order, so the hint at the end makes each insertion cheap.
            result.insert_or_assign(result.end(), std::move(*key), std::move(*item));
            key.reset();
        }
        if (key)
            return std::nullopt;
        return std::optional<PlistValue>(std::in_place, std::move(result));
    }

    std::optional<PlistValue> array(pugi::xml_node node, int depth)
    {
        if (!isBlank(node.value()))
            return std::nullopt;
        PlistArray result;
        for (auto child : node.children()) {
            if (!isSignificant(child))
                continue;
            if (child.type() != pugi::node_element)
                return std::nullopt;
            auto item = value(child, depth + 1);
            if (!item)
                return std::nullopt;
            result.push_back(std::move(*item));
        }
        return std::optional<PlistValue>(std::in_place, std::move(result));
    }
};

}

namespace PropertyListInternal {

// Every XML value is at least one tag, and a tag starts with '<', so counting them bounds what
// pugixml and PugiReader's walk would build before either starts.
bool fitsXMLLimits(std::string_view bytes, const ReadLimits::PropertyListLimits& limits)
{
    return bytes.size() <= limits.fileBytes && static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '<')) <= 2 * limits.values + 8;
}

std::optional<PlistValue> readXMLInPlace(std::string& bytes) { return PugiReader().readInPlace(bytes); }

}

namespace PropertyList {

std::optional<PlistValue> parseXMLWithPugixml(std::string_view bytes)
{
    if (!fitsXMLLimits(bytes))
        return std::nullopt;
    return PugiReader().read(bytes);
}

}
