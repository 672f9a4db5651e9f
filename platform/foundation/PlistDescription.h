#pragma once

#include "platform/foundation/PropertyList.h"

#include <string>

namespace PropertyList {

// -description of a property-list value, in the old-style text form Foundation prints, on one
// line: {AllLockOn = yes; SaveLockTime = ""; }, (1, 2), <0a1b>. Texts are quoted unless they
// are plain words; a boolean prints as 1 or 0 and a number in decimal, as NSNumber does.
std::string description(const PlistValue&);

}
