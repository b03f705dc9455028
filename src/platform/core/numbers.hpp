#pragma once

#include <cstdint>
#include <optional>

namespace eng {

// A number read from outside (scene data, a timeline, an event argument) as an int: finite and
// within int's range, its fraction dropped; nullopt otherwise. Converting anything else to an
// int is undefined behaviour in C++, not a wrap-around one could test for afterwards.
std::optional<int> wholeInt(double value);
std::optional<int> wholeInt(std::int64_t value);

}  // namespace eng
