/*
 * Narrows wide numbers to int, checking the range before the cast.
 */
#include "platform/core/numbers.hpp"

#include <cmath>
#include <limits>

namespace eng {

std::optional<int> wholeInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The fraction goes before the range check, so 2147483647.9 still passes, as 2147483647, and
    // -0.5 becomes 0.
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

std::optional<int> wholeInt(std::int64_t value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

}  // namespace eng
