#pragma once

#include <string>
#include <string_view>

// NSString lowercaseString for UTF-8 text: every letter with a lower-case form takes it, in
// any script. Text that is not valid UTF-8 comes back unchanged.
std::string NSStringLowercase(std::string_view);
