// The property-list reader on any bytes: it returns a value or nothing, never crashes, and
// whatever it accepts and the writer takes survives being written back as XML and read again,
// so that a writer's read-modify-write never turns a file it could read into one it cannot.
// The file reader, which parses XML where it lies, reads the same as the reader of bytes.
#include "fuzz/FuzzDevice.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListInternal.h"

#include <cmath>

namespace {

// Writers keep dates to the whole second, as property lists write them.
double wholeSeconds(PlistDate date) { return std::floor(date.secondsSinceReferenceDate); }

bool sameValue(const PlistValue& a, const PlistValue& b)
{
    if (a.isReal() && b.isReal())
        return (std::isnan(*a.asReal()) && std::isnan(*b.asReal())) || *a.asReal() == *b.asReal();
    if (a.isDate() && b.isDate())
        return wholeSeconds(*a.asDate()) == wholeSeconds(*b.asDate());
    if (a.isArray() && b.isArray()) {
        auto& x = *a.asArray();
        auto& y = *b.asArray();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    if (a.isDictionary() && b.isDictionary()) {
        auto& x = *a.asDictionary();
        auto& y = *b.asDictionary();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !sameValue(i->second, j->second))
                return false;
        return true;
    }
    return a == b;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = FuzzDevice::text(data, size);
    auto value = PropertyList::parse(bytes);
    if (PropertyListInternal::isXML(bytes) && PropertyListInternal::fitsXMLLimits(bytes)) {
        std::string file(bytes);
        auto inPlace = PropertyListInternal::readXMLInPlace(file);
        if (inPlace.has_value() != value.has_value() || (value && !sameValue(*value, *inPlace)))
            FuzzDevice::fail("the file reader reads these bytes otherwise than the reader of bytes");
    }
    if (!value || !PropertyList::isWritableAsXML(*value))
        return 0;
    auto written = PropertyList::serializeXML(*value);
    auto reread = PropertyList::parse(written);
    if (!reread)
        FuzzDevice::fail("a value that was read cannot be read back after writing it:\n" + written);
    if (!sameValue(*value, *reread))
        FuzzDevice::fail("a value changed on its way through the writer:\n" + written);
    return 0;
}
