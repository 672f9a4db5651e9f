/*
 * Reads, writes and interprets the settings store dictionary. Every read goes through readAndLog,
 * and update is the single writer: it copies the current dictionary, lets the caller edit the copy
 * and writes the whole file with owner-only permissions. The value helpers each take a PlistValue
 * pointer that may be null and turn it into a switch, an integer or a truth value. A null pointer
 * or an unhandled type answers 0 or false.
 */
#include "shared/SettingsStore.h"

#include "platform/foundation/SystemLog.h"
#include "shared/Saturating.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace SettingsStore {

std::shared_ptr<const PlistDictionary> load()
{
    return loadFile(path);
}

static NSDictionary::Reading readAndLog(std::string_view file)
{
    auto reading = NSDictionary::dictionaryWithContentsOfURL(file);
    // Only a refusal the reading flags as new is logged, so reading a refused file again does not
    // log each time.
    if (reading.isNewRefusal)
        NSLog("Quillmoor: refused " + std::string(file) + ": " + reading.refusal);
    return reading;
}

std::shared_ptr<const PlistDictionary> loadFile(std::string_view file)
{
    return readAndLog(file).dictionary;
}

NSDictionary::Reading read()
{
    return readAndLog(path);
}

bool update(const std::function<bool(PlistDictionary&)>& change)
{
    auto stored = load();
    // The loaded dictionary is shared and const, so the edit works on a copy. A missing or
    // unreadable store starts empty.
    PlistDictionary dictionary = stored ? *stored : PlistDictionary {};
    // "Nothing to change" counts as success: no write was needed.
    if (!change(dictionary))
        return true;
    // Writes atomically (the true argument), so a concurrent reader sees either the old store or
    // the new one, never a partial file.
    return NSDictionary::writeToFile(dictionary, path, true, NSFilePosixPermissions::OwnerOnly);
}

bool isReservedKey(std::string_view key)
{
    return std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end();
}

const PlistValue* valueForKey(const PlistDictionary* dictionary, std::string_view key)
{
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

bool isYes(const PlistValue* value)
{
    auto* text = value ? value->asString() : nullptr;
    return text && *text == "yes";
}

static std::int64_t leadingIntegerOfText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr auto limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Checked before multiplying so the sum never overflows. With magnitude 922337203685477580
        // and digit 8, (limit - 8) / 10 is 922337203685477579, which is smaller, so the result
        // saturates. For a minus sign that gives exactly the int64 minimum.
        if (magnitude > (limit - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        magnitude = magnitude * 10 + digit;
    }
    // Negation cannot overflow here because magnitude stays at most the int64 maximum.
    return negative ? -magnitude : magnitude;
}

std::int64_t leadingInteger64(const PlistValue* value)
{
    if (!value)
        return 0;
    if (auto* text = value->asString())
        return leadingIntegerOfText(*text);
    if (auto* integer = value->asInteger())
        return *integer;
    if (auto* real = value->asReal())
        return saturatingInt64(*real);
    if (auto* flag = value->asBool())
        return *flag ? 1 : 0;
    return 0;
}

std::int32_t leadingInteger(const PlistValue* value)
{
    std::int64_t wide = leadingInteger64(value);
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    // Clamps the 64-bit reading into 32 bits: "3000000000" reads as 2147483647, and "-3000000000"
    // reads as -2147483648.
    return static_cast<std::int32_t>(wide < low ? low : wide > high ? high
                                                                    : wide);
}

bool truthValue(const PlistValue* value)
{
    if (!value)
        return false;
    if (auto* flag = value->asBool())
        return *flag;
    if (auto* integer = value->asInteger())
        return *integer != 0;
    if (auto* real = value->asReal())
        return *real != 0;
    if (auto* text = value->asString()) {
        size_t i = 0;
        while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i])))
            ++i;
        // An empty or all-white-space string is false.
        if (i == text->size())
            return false;
        char c = (*text)[i];
        // Only the first non-space character decides. "yes", "True" and "10" are true; "0", "no"
        // and "false" are false.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

}
