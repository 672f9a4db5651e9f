// Binary property lists, and XML through libplist for comparison: a check of the file's shape
// first, then libplist reads it.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListInternal.h"
#include "platform/foundation/ReadLimits.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <plist/plist.h>
#include <vector>

using namespace PropertyListInternal;

namespace {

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

// A binary property list is a graph of objects that refer to each other by index. libplist
// follows the references recursively and copies shared objects, so a hostile file could blow
// its stack (deep nesting, cycles) or its memory (shared objects referenced over and over).
// This walk measures the depth and expanded size of the tree without recursion and turns such
// files away before libplist sees them.
class BinaryShape {
public:
    BinaryShape(std::string_view bytes, const ReadLimits::PropertyListLimits& limits)
        : m_maximumNodes(limits.values)
        , m_maximumBytes(limits.expandedBytes)
        , m_bytes(bytes)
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
        return walk(top) && m_height[top] <= maximumDepth && m_nodes[top] <= m_maximumNodes
            && m_expandedBytes[top] <= m_maximumBytes;
    }

private:
    const std::uint64_t m_maximumNodes;
    const std::uint64_t m_maximumBytes;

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
    std::uint64_t ownBytes(const Object& object) const
    {
        std::uint64_t length = std::min(object.length, m_maximumBytes + 1);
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
        enum : std::uint8_t {
            unvisited,
            open,
            done
        };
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
                    nodes = std::min(nodes + m_nodes[child], m_maximumNodes + 1);
                    expanded = std::min(expanded + m_expandedBytes[child], m_maximumBytes + 1);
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

}

namespace PropertyList {

std::optional<PlistValue> parseXMLWithLibplist(std::string_view bytes)
{
    return readWithLibplist(bytes, plist_from_xml);
}

std::optional<PlistValue> parseBinary(std::string_view bytes, const ReadLimits::PropertyListLimits& limits)
{
    if (!isBinary(bytes) || bytes.size() > limits.fileBytes || !BinaryShape(bytes, limits).isSafe())
        return std::nullopt;
    return readWithLibplist(bytes, plist_from_bin);
}

}
