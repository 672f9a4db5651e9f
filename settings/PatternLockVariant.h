#pragma once

#include <functional>
#include <string>

// The settings bundle's pattern lock hands the drawn pattern text to whoever presented it.
using CirclLockCompletion = std::function<void(const std::string&)>;
