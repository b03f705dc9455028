#pragma once

// How the options screen shows a number: rounded to `decimals` places, halves to even
// (2.25 with one place shows 2.2), written as the shortest decimal text ("1.2", "0", "3").

#include <string>

namespace menu {

std::string roundedText(float value, int decimals);

}  // namespace menu
