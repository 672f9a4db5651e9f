#pragma once

#include "platform/foundation/FileSystem.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A property-list value: what NSDictionary, NSArray, NSString, NSNumber, NSData and NSDate
// hold on the device. Readers of the system never see libplist or pugixml, only this.
class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue, std::less<>>;

struct PlistData {
    std::vector<std::uint8_t> bytes;
    bool operator==(const PlistData&) const = default;
};

// Seconds since 2001-01-01T00:00:00Z, as property lists count them.
struct PlistDate {
    double secondsSinceReferenceDate { 0 };
    bool operator==(const PlistDate&) const = default;
};

class PlistValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, PlistData, PlistDate, PlistArray, PlistDictionary>;

    PlistValue()
        : m_storage(std::string {})
    {
    }
    PlistValue(bool value)
        : m_storage(value)
    {
    }
    PlistValue(int value)
        : m_storage(std::int64_t { value })
    {
    }
    PlistValue(std::int64_t value)
        : m_storage(value)
    {
    }
    PlistValue(double value)
        : m_storage(value)
    {
    }
    PlistValue(const char* value)
        : m_storage(std::string(value))
    {
    }
    PlistValue(std::string value)
        : m_storage(std::move(value))
    {
    }
    PlistValue(PlistData value)
        : m_storage(std::move(value))
    {
    }
    PlistValue(PlistDate value)
        : m_storage(value)
    {
    }
    PlistValue(PlistArray value)
        : m_storage(std::move(value))
    {
    }
    PlistValue(PlistDictionary value)
        : m_storage(std::move(value))
    {
    }

    bool isBool() const { return std::holds_alternative<bool>(m_storage); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_storage); }
    bool isReal() const { return std::holds_alternative<double>(m_storage); }
    bool isString() const { return std::holds_alternative<std::string>(m_storage); }
    bool isDictionary() const { return std::holds_alternative<PlistDictionary>(m_storage); }
    bool isArray() const { return std::holds_alternative<PlistArray>(m_storage); }
    bool isData() const { return std::holds_alternative<PlistData>(m_storage); }
    bool isDate() const { return std::holds_alternative<PlistDate>(m_storage); }

    // Each returns nullptr when the value is of another type.
    const bool* asBool() const { return std::get_if<bool>(&m_storage); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&m_storage); }
    const double* asReal() const { return std::get_if<double>(&m_storage); }
    const std::string* asString() const { return std::get_if<std::string>(&m_storage); }
    const PlistData* asData() const { return std::get_if<PlistData>(&m_storage); }
    const PlistDate* asDate() const { return std::get_if<PlistDate>(&m_storage); }
    const PlistArray* asArray() const { return std::get_if<PlistArray>(&m_storage); }
    const PlistDictionary* asDictionary() const { return std::get_if<PlistDictionary>(&m_storage); }
    PlistArray* asArray() { return std::get_if<PlistArray>(&m_storage); }
    PlistDictionary* asDictionary() { return std::get_if<PlistDictionary>(&m_storage); }

    const Storage& storage() const { return m_storage; }
    // -description, as PropertyList::description prints it.
    std::string description() const;
    bool operator==(const PlistValue&) const = default;

private:
    Storage m_storage;
};

namespace PropertyList {

// Parses a whole property list in XML, binary or the old text form. Returns nullopt on anything
// malformed, on nesting deeper than a few hundred levels, on XML integers outside 64-bit signed
// range, and on anything over the limits of ReadLimits.h (bytes, values and expanded text and
// data; a binary list's shared object counts at every reference).
std::optional<PlistValue> parse(std::string_view bytes, const ReadLimits::PropertyListLimits& = ReadLimits::propertyList);

// The readers that parse() chooses from, apart so that they can be measured against each
// other. parse() reads XML with pugixml, the faster of the two XML readers.
std::optional<PlistValue> parseXMLWithPugixml(std::string_view bytes);
std::optional<PlistValue> parseXMLWithLibplist(std::string_view bytes);
std::optional<PlistValue> parseBinary(std::string_view bytes, const ReadLimits::PropertyListLimits& = ReadLimits::propertyList);
// The old text form: `{ key = value; }`, `( a, b )`, `<0fbd>`, quoted and bare strings.
std::optional<PlistValue> parseOpenStep(std::string_view bytes, const ReadLimits::PropertyListLimits& = ReadLimits::propertyList);

// The XML form that writers produce.
std::string serializeXML(const PlistValue&);
// False when some text (a string or a key) holds a NUL character: XML cannot carry one, so
// no reader would get the file back. A binary property list can hold one.
bool isWritableAsXML(const PlistValue&);

// A file changed shortly before it was read is read afresh at every call until it is older
// than this (its times come from a coarse clock).
inline constexpr std::chrono::milliseconds recentChangeWindow = FileSystem::recentChangeWindow;

// NSDictionary dictionaryWithContentsOfFile: for a device path. A missing, unreadable or
// malformed file, or one whose root is not a dictionary, yields nullptr. The parse of a file
// is remembered only while the file's identity (device, inode, size, mtime and ctime to the
// nanosecond) is unchanged, so every call sees the file as it is at that moment.
std::shared_ptr<const PlistDictionary> dictionaryWithContentsOfFile(std::string_view devicePath);

// The same reading, with the reason when an existing file was turned away (not a regular file,
// a symbolic link, over a limit, malformed, not a dictionary), so that a caller can log it.
struct DictionaryReading {
    std::shared_ptr<const PlistDictionary> dictionary;
    // Empty when the file was read or is missing.
    std::string refusal;
    // True only at the first reading that met this refusal of this version of the file, so
    // that a caller logging refusals writes one line for each, not one for every read.
    bool isNewRefusal { false };
    // The version of the file read or turned away, so that a caller can tell one from the next.
    FileIdentity identity;
};
DictionaryReading readDictionary(std::string_view devicePath);

// NSDictionary writeToFile:atomically: with YES: XML, written to a temporary file in the same
// folder, flushed, then renamed over the old file. Returns false and leaves the old file whole
// (and no temporary file behind) when any step fails, and also when the dictionary is not
// writable as XML: a file that no reader could read back must not replace a good one.
// Every value the readers accept is written back as it was read.
bool writeToFile(const PlistDictionary&, std::string_view devicePath, FileSystem::FileAccess = FileSystem::FileAccess::Everyone);

}
