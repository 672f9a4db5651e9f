/*
 * Turns property-list bytes into the reference model's Dictionary, keeping top-level strings,
 * booleans, integers and reals, and reducing every other value to Value::other().
 */
#include "tests/model/ReferenceFiles.h"

#include "platform/foundation/PropertyList.h"

namespace Reference {

namespace {

Value fromPlistValue(const PlistValue& value)
{
    if (auto* text = value.asString())
        return Value::string(*text);
    if (auto* flag = value.asBool())
        return Value::boolean(*flag);
    if (auto* integer = value.asInteger())
        return Value::number(*integer);
    if (auto* real = value.asReal())
        return Value::decimal(*real);
    return Value::other();
}

}

File fromPropertyList(std::string_view bytes)
{
    auto parsed = PropertyList::parse(bytes);
    // Bytes that do not parse and a top-level value that is no dictionary both give nullopt.
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    Dictionary dictionary;
    for (auto& [key, value] : *parsed->asDictionary())
        dictionary[key] = fromPlistValue(value);
    return dictionary;
}

}
