// What the property-list readers and the writer share: bounds, white space, dates and the
// base64 alphabet. Private to platform/foundation.
#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ReadLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace PropertyListInternal {

// Real property lists are a handful of levels deep; the bound only keeps hostile files from
// exhausting the stack of the reader.
inline constexpr int maximumDepth = 256;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
inline constexpr std::int64_t referenceDateOffset = 978307200;

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
inline std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

inline void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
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

inline constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Which form a file is in, to choose its reader.
bool isBinary(std::string_view bytes);
bool isXML(std::string_view bytes);

// Whether an XML file is small enough, in bytes and tags, for the XML reader to take on.
bool fitsXMLLimits(std::string_view bytes, const ReadLimits::PropertyListLimits& = ReadLimits::propertyList);

// The XML reader on bytes that it may parse where they lie, saving a copy of the file.
std::optional<PlistValue> readXMLInPlace(std::string& bytes);

}
