#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A floating-point number as a 64-bit integer, truncated toward zero. A plain cast of a number
// beyond the 64-bit range is undefined; here it saturates at the range's ends, and NaN reads as 0.
inline std::int64_t saturatingInt64(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (number <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}
