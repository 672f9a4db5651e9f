#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/ReadLimits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <plist/plist.h>
#include <pugixml.hpp>
#include <unordered_map>

namespace {

// Real property lists are a handful of levels deep; the bound only keeps hostile files from
// exhausting the stack of the reader.
constexpr int maximumDepth = 256;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr std::int64_t referenceDateOffset = 978307200;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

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

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned monthPrime = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthPrime + 2) / 5 + 1;
    month = monthPrime < 10 ? monthPrime + 3 : monthPrime - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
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

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

// Every XML value is at least one tag, and a tag starts with '<', so counting them bounds what
// pugixml and the walk below would build before either starts.
bool fitsXMLLimits(std::string_view bytes)
{
    return bytes.size() <= ReadLimits::propertyListFileBytes
        && static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '<')) <= 2 * ReadLimits::propertyListValues + 8;
}

// pugixml reader. The document is parsed without recursion; the walk below is bounded.
// Text that is an element's first child is kept in the element itself (parse_embed_pcdata),
// which halves the nodes of a property list.
class PugiReader {
public:
    std::optional<PlistValue> read(std::string_view bytes)
    {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size(), parseOptions))
            return std::nullopt;
        return readDocument(document);
    }

    // The bytes are parsed where they lie, saving a copy of the file.
    std::optional<PlistValue> readInPlace(std::string& bytes)
    {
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

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

std::optional<PlistValue> fromLibplist(plist_t node, int depth)
{
    if (!node || depth > maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue(value != 0);
    }
    case PLIST_UINT: {
        // Binary property lists store signed 64-bit integers; libplist hands them out as
        // their unsigned bit pattern.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PlistValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        return PlistValue(std::string(value ? value : "", value ? length : 0));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* value = plist_get_data_ptr(node, &length);
        PlistData data;
        if (value)
            data.bytes.assign(value, value + length);
        return PlistValue(std::move(data));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return PlistValue(PlistDate { seconds + microseconds / 1e6 });
    }
    case PLIST_UID: {
        // Written out in XML the way archivers do, so that nothing is lost.
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PlistValue(PlistDictionary { { "CF$UID", PlistValue(static_cast<std::int64_t>(value)) } });
    }
    case PLIST_ARRAY: {
        PlistArray result;
        std::uint32_t count = plist_array_get_size(node);
        result.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto item = fromLibplist(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            result.push_back(std::move(*item));
        }
        return PlistValue(std::move(result));
    }
    case PLIST_DICT: {
        PlistDictionary result;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!key)
                break;
            auto converted = fromLibplist(item, depth + 1);
            if (converted)
                result.insert_or_assign(std::string(key), std::move(*converted));
            else
                ok = false;
            free(key);
            if (!ok)
                break;
        }
        free(iterator);
        if (!ok)
            return std::nullopt;
        return PlistValue(std::move(result));
    }
    default:
        return std::nullopt;
    }
}

std::optional<PlistValue> readWithLibplist(std::string_view bytes, void (*reader)(const char*, std::uint32_t, plist_t*))
{
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    PlistHandle handle(root);
    return fromLibplist(root, 0);
}

bool isBinary(std::string_view bytes) { return bytes.substr(0, 8) == "bplist00"; }

// XML begins with a UTF-16 byte order mark or, after white space, with `<?xml`, `<!DOCTYPE`
// or `<plist`; the old text form with anything else, data in angle brackets (`<0fbd>`)
// included. Neither form can read what the other is given.
bool isXML(std::string_view bytes)
{
    if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE"))
        return true;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    while (!bytes.empty() && isSpace(bytes.front()))
        bytes.remove_prefix(1);
    return bytes.starts_with("<?") || bytes.starts_with("<!") || bytes.starts_with("<plist");
}

// A binary property list is a graph of objects that refer to each other by index. libplist
// follows the references recursively and copies shared objects, so a hostile file could blow
// its stack (deep nesting, cycles) or its memory (shared objects referenced over and over).
// This walk measures the depth and expanded size of the tree without recursion and turns such
// files away before libplist sees them.
class BinaryShape {
public:
    static constexpr std::uint64_t maximumNodes = ReadLimits::propertyListValues;
    static constexpr std::uint64_t maximumBytes = ReadLimits::propertyListExpandedBytes;

    explicit BinaryShape(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    bool isSafe()
    {
        if (m_bytes.size() < 8 + 32)
            return false;
        std::string_view trailer = m_bytes.substr(m_bytes.size() - 32);
        m_offsetSize = static_cast<std::uint8_t>(trailer[6]);
        m_referenceSize = static_cast<std::uint8_t>(trailer[7]);
        std::uint64_t count = bigEndian(trailer.substr(8, 8));
        std::uint64_t top = bigEndian(trailer.substr(16, 8));
        m_tableOffset = bigEndian(trailer.substr(24, 8));
        std::uint64_t end = m_bytes.size() - 32;
        if (!isIntegerSize(m_offsetSize) || !isIntegerSize(m_referenceSize) || count == 0 || top >= count
            || m_tableOffset < 8 || m_tableOffset > end || count > (end - m_tableOffset) / m_offsetSize)
            return false;
        m_count = count;
        m_state.assign(count, 0);
        m_height.assign(count, 0);
        m_nodes.assign(count, 0);
        m_expandedBytes.assign(count, 0);
        return walk(top) && m_height[top] <= maximumDepth && m_nodes[top] <= maximumNodes
            && m_expandedBytes[top] <= maximumBytes;
    }

private:
    static bool isIntegerSize(std::uint8_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    static std::uint64_t bigEndian(std::string_view bytes)
    {
        std::uint64_t value = 0;
        for (char c : bytes)
            value = (value << 8) | static_cast<unsigned char>(c);
        return value;
    }

    struct Object {
        unsigned kind { 0 };
        std::uint64_t length { 0 };
        // Where the object's contents start, after its marker and length.
        std::uint64_t contents { 0 };
    };

    // Marker and length of object `index`, or nullopt when it runs outside the object area.
    std::optional<Object> object(std::uint64_t index) const
    {
        std::uint64_t offset = bigEndian(m_bytes.substr(m_tableOffset + index * m_offsetSize, m_offsetSize));
        if (offset < 8 || offset >= m_tableOffset)
            return std::nullopt;
        auto marker = static_cast<unsigned char>(m_bytes[offset]);
        Object result { static_cast<unsigned>(marker >> 4), static_cast<unsigned>(marker & 0x0F), offset + 1 };
        if (result.length != 0x0F)
            return result;
        if (result.contents >= m_tableOffset)
            return std::nullopt;
        auto lengthMarker = static_cast<unsigned char>(m_bytes[result.contents]);
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0F) > 3)
            return std::nullopt;
        std::uint64_t lengthSize = 1u << (lengthMarker & 0x0F);
        if (result.contents + 1 + lengthSize > m_tableOffset)
            return std::nullopt;
        result.length = bigEndian(m_bytes.substr(result.contents + 1, lengthSize));
        result.contents += 1 + lengthSize;
        return result;
    }

    // libplist aborts on a dictionary key that is no string or holds a NUL character.
    bool isSafeKey(std::uint64_t index) const
    {
        auto key = object(index);
        if (!key || (key->kind != 0x5 && key->kind != 0x6))
            return false;
        std::uint64_t size = key->kind == 0x6 ? key->length * 2 : key->length;
        if (key->length > m_tableOffset || size > m_tableOffset - key->contents)
            return false;
        std::string_view text = m_bytes.substr(key->contents, size);
        if (key->kind == 0x5)
            return text.find('\0') == std::string_view::npos;
        for (size_t i = 0; i < text.size(); i += 2) {
            if (text[i] == '\0' && text[i + 1] == '\0')
                return false;
        }
        return true;
    }

    // The references held by object `index` (for a dictionary, keys and values alike), or
    // false when the object runs outside the object area.
    bool references(std::uint64_t index, std::vector<std::uint64_t>& out)
    {
        out.clear();
        auto container = object(index);
        if (!container)
            return false;
        unsigned kind = container->kind;
        m_expandedBytes[index] = ownBytes(*container);
        if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD)
            return true;
        std::uint64_t length = container->length;
        std::uint64_t position = container->contents;
        std::uint64_t referenceCount = kind == 0xD ? length * 2 : length;
        if (length > m_tableOffset || referenceCount > (m_tableOffset - position) / m_referenceSize)
            return false;
        out.reserve(referenceCount);
        for (std::uint64_t i = 0; i < referenceCount; ++i) {
            std::uint64_t reference = bigEndian(m_bytes.substr(position + i * m_referenceSize, m_referenceSize));
            if (reference >= m_count || (kind == 0xD && i < length && !isSafeKey(reference)))
                return false;
            out.push_back(reference);
        }
        return true;
    }

    // What the object's own text or data becomes in memory: UTF-16 text may take three bytes of
    // UTF-8 for each of its units.
    static std::uint64_t ownBytes(const Object& object)
    {
        std::uint64_t length = std::min(object.length, maximumBytes + 1);
        if (object.kind == 0x4 || object.kind == 0x5)
            return length;
        if (object.kind == 0x6)
            return length * 3;
        return 0;
    }

    // Post-order walk with an explicit stack: height and expanded node count of every
    // object reachable from `top`; a cycle makes the file unsafe.
    bool walk(std::uint64_t top)
    {
        enum : std::uint8_t { unvisited, open, done };
        struct Frame {
            std::uint64_t index;
            std::vector<std::uint64_t> children;
            size_t next { 0 };
        };
        std::vector<Frame> stack;
        auto enter = [&](std::uint64_t index) {
            Frame frame { index, {} };
            if (!references(index, frame.children))
                return false;
            m_state[index] = open;
            stack.push_back(std::move(frame));
            return stack.size() <= static_cast<size_t>(maximumDepth) + 1;
        };
        if (!enter(top))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.children.size()) {
                std::uint64_t height = 0, nodes = 1, expanded = m_expandedBytes[frame.index];
                for (auto child : frame.children) {
                    height = std::max(height, m_height[child] + 1);
                    nodes = std::min(nodes + m_nodes[child], maximumNodes + 1);
                    expanded = std::min(expanded + m_expandedBytes[child], maximumBytes + 1);
                }
                m_height[frame.index] = height;
                m_nodes[frame.index] = nodes;
                m_expandedBytes[frame.index] = expanded;
                m_state[frame.index] = done;
                stack.pop_back();
                continue;
            }
            std::uint64_t child = frame.children[frame.next++];
            if (m_state[child] == open)
                return false;
            if (m_state[child] == unvisited && !enter(child))
                return false;
        }
        return true;
    }

    std::string_view m_bytes;
    std::uint8_t m_offsetSize { 0 };
    std::uint8_t m_referenceSize { 0 };
    std::uint64_t m_count { 0 };
    std::uint64_t m_tableOffset { 0 };
    std::vector<std::uint8_t> m_state;
    std::vector<std::uint64_t> m_height;
    std::vector<std::uint64_t> m_nodes;
    // Text and data bytes of each object's expanded tree.
    std::vector<std::uint64_t> m_expandedBytes;
};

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
    constexpr size_t lineLength = 68;
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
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
    for (size_t i = 0; i < encoded.size(); i += lineLength) {
        out += indent;
        out.append(encoded, i, lineLength);
        out += '\n';
    }
}

void appendReal(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
        return;
    }
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// The dates the reader accepts run from year -999 to 9999 (four characters of year), so the
// writer writes that whole range, and every fraction of a second, back as it was read.
void appendDate(std::string& out, PlistDate date)
{
    static const double earliest = static_cast<double>(daysFromCivil(-999, 1, 1) * 86400 - referenceDateOffset);
    static const double latest = static_cast<double>(daysFromCivil(9999, 12, 31) * 86400 + 86399 - referenceDateOffset);
    double value = date.secondsSinceReferenceDate;
    double whole = std::isnan(value) ? 0 : std::clamp(std::floor(value), earliest, latest);
    double fraction = whole == std::floor(value) ? value - whole : 0;
    // A fraction a hair below one can round up to one; it is then the next whole second.
    if (fraction >= 1 && whole < latest) {
        whole += 1;
        fraction = 0;
    }
    auto unixSeconds = static_cast<std::int64_t>(whole) + referenceDateOffset;
    std::int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    std::int64_t secondOfDay = unixSeconds - days * 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, year < 0 ? "-%03lld-%02u-%02uT%02lld:%02lld:%02lld" : "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
        static_cast<long long>(year < 0 ? -year : year), month, day, static_cast<long long>(secondOfDay / 3600),
        static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    out += buffer;
    if (fraction > 0 && fraction < 1) {
        // The shortest digits that read back as the same fraction; a fraction of a tiny date
        // may need hundreds of them.
        std::array<char, 1100> digits;
        auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), fraction, std::chars_format::fixed);
        if (error == std::errc {})
            out.append(digits.data() + 1, end);
    }
    out += 'Z';
}

void appendValue(std::string& out, const PlistValue&, int depth);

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
                out += "<data>\n";
                appendBase64(out, item.bytes, indent);
                out += indent;
                out += "</data>";
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                out += "<date>";
                appendDate(out, item);
                out += "</date>";
            } else if constexpr (std::is_same_v<T, PlistArray>) {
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

struct CachedFile {
    FileIdentity identity;
    // False while the file is so new that a later write could still carry the same
    // timestamps (they come from a coarse clock): such an entry is read again.
    bool settled { false };
    std::shared_ptr<const PlistDictionary> dictionary;
    // Why the file was turned away; empty when it was read.
    std::string refusal;
    // The bytes of an entry that is not settled yet: the next call reads the file again, and
    // when it finds the same bytes it need not parse them again.
    std::string bytes;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedFile> g_cache;

}

namespace PropertyList {

std::optional<PlistValue> parseXMLWithPugixml(std::string_view bytes)
{
    if (!fitsXMLLimits(bytes))
        return std::nullopt;
    return PugiReader().read(bytes);
}

std::optional<PlistValue> parseXMLWithLibplist(std::string_view bytes)
{
    return readWithLibplist(bytes, plist_from_xml);
}

std::optional<PlistValue> parseBinary(std::string_view bytes)
{
    if (!isBinary(bytes) || bytes.size() > ReadLimits::propertyListFileBytes || !BinaryShape(bytes).isSafe())
        return std::nullopt;
    return readWithLibplist(bytes, plist_from_bin);
}

std::optional<PlistValue> parse(std::string_view bytes)
{
    if (bytes.size() > ReadLimits::propertyListFileBytes)
        return std::nullopt;
    if (isBinary(bytes))
        return parseBinary(bytes);
    if (isXML(bytes))
        return parseXMLWithPugixml(bytes);
    return parseOpenStep(bytes);
}

std::string serializeXML(const PlistValue& value)
{
    std::string out(documentStart);
    appendValue(out, value, 0);
    out += documentEnd;
    return out;
}

DictionaryReading readDictionary(std::string_view devicePath)
{
    std::string key = DeviceRoot::map(devicePath);
    std::int64_t readStart = FileSystem::realTimeNanoseconds();
    auto identity = FileSystem::identity(devicePath);
    std::lock_guard lock(g_cacheMutex);
    if (!identity) {
        g_cache.erase(key);
        return {};
    }
    auto found = g_cache.find(key);
    if (found != g_cache.end() && found->second.settled && found->second.identity == *identity)
        return { found->second.dictionary, found->second.refusal, false };

    std::shared_ptr<const PlistDictionary> dictionary;
    std::string refusal;
    std::string kept;
    auto contents = FileSystem::readRegularFile(devicePath, ReadLimits::propertyListFileBytes);
    if (contents.refusal == FileSystem::ReadRefusal::Missing) {
        g_cache.erase(key);
        return {};
    }
    if (contents) {
        auto& bytes = contents.bytes;
        bool settled = FileSystem::isSettled(contents.identity, readStart);
        if (found != g_cache.end() && !found->second.settled && found->second.bytes == bytes) {
            found->second.identity = contents.identity;
            found->second.settled = settled;
            if (settled)
                std::string().swap(found->second.bytes);
            return { found->second.dictionary, found->second.refusal, false };
        }
        if (!settled)
            kept = bytes;
        std::optional<PlistValue> parsed;
        if (isBinary(bytes))
            parsed = parseBinary(bytes);
        else if (!isXML(bytes))
            parsed = parseOpenStep(bytes);
        else if (fitsXMLLimits(bytes))
            parsed = PugiReader().readInPlace(bytes);
        else
            refusal = "more than " + std::to_string(2 * ReadLimits::propertyListValues) + " tags";
        if (parsed && parsed->isDictionary())
            dictionary = std::make_shared<const PlistDictionary>(std::move(*parsed->asDictionary()));
        else if (parsed)
            refusal = "not a dictionary";
        else if (refusal.empty())
            refusal = "not a property list within the limits";
    } else {
        refusal = FileSystem::refusalText(*contents.refusal, ReadLimits::propertyListFileBytes);
        // A refused file has no bytes to take the identity from; its entry stands for it.
        contents.identity = *identity;
    }
    bool isNewRefusal = !refusal.empty()
        && (found == g_cache.end() || found->second.identity != contents.identity || found->second.refusal != refusal);
    // A malformed or refused file is remembered too, so that it is not read again until it changes.
    g_cache[key] = CachedFile { contents.identity, FileSystem::isSettled(contents.identity, readStart), dictionary, refusal, std::move(kept) };
    return { std::move(dictionary), std::move(refusal), isNewRefusal };
}

std::shared_ptr<const PlistDictionary> dictionaryWithContentsOfFile(std::string_view devicePath)
{
    return readDictionary(devicePath).dictionary;
}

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

bool writeToFile(const PlistDictionary& dictionary, std::string_view devicePath, FileSystem::FileAccess access)
{
    if (!isDictionaryWritableAsXML(dictionary))
        return false;
    std::string out(documentStart);
    appendDictionary(out, dictionary, 0, {});
    out += '\n';
    out += documentEnd;
    return FileSystem::writeFileAtomically(devicePath, out, access);
}

}
