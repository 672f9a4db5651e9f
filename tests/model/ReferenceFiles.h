#pragma once

#include "tests/model/ReferenceGate.h"

#include <string_view>

namespace Reference {

// A property-list file's bytes as the reference model holds them: nullopt when they are no
// dictionary.
File fromPropertyList(std::string_view bytes);

}
