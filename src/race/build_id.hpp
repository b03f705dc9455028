#pragma once

#include <string_view>

namespace race {

// The build a replay was recorded by: the commit the game was built from, with "+" when the
// source had changes. A replay plays only in the build that recorded it.
std::string_view buildId();

}  // namespace race
