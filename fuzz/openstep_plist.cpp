// The old text form of property lists on any bytes: it reads or is refused, within the same
// bounds as the other readers (depth, nodes, bytes). What it reads holds only strings, data,
// arrays and dictionaries (the form has nothing else), the format dispatch hands such text
// to it, and whatever the writer takes survives being written as XML and read again.
#include "fuzz/FuzzDevice.h"
#include "platform/foundation/PropertyList.h"

namespace {

bool onlyTextForms(const PlistValue& value)
{
    if (value.isString() || value.isData())
        return true;
    if (auto* array = value.asArray()) {
        for (auto& item : *array)
            if (!onlyTextForms(item))
                return false;
        return true;
    }
    if (auto* dictionary = value.asDictionary()) {
        for (auto& [key, item] : *dictionary)
            if (!onlyTextForms(item))
                return false;
        return true;
    }
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = FuzzDevice::text(data, size);
    auto value = PropertyList::parseOpenStep(bytes);
    if (!value)
        return 0;
    if (!onlyTextForms(*value))
        FuzzDevice::fail("the old text form gave a value it cannot hold");
    // The binary form's magic word is also a bare string; the magic wins.
    auto dispatched = PropertyList::parse(bytes);
    if (!bytes.starts_with("bplist00") && (!dispatched || !(*dispatched == *value)))
        FuzzDevice::fail("text that reads in the old form is not read so by the format dispatch");
    if (!PropertyList::isWritableAsXML(*value))
        return 0;
    auto written = PropertyList::serializeXML(*value);
    auto reread = PropertyList::parse(written);
    if (!reread || !(*reread == *value))
        FuzzDevice::fail("a value of the old form changed on its way through the writer:\n" + written);
    return 0;
}
