#include "menu/number_text.hpp"

#include <charconv>
#include <cmath>

namespace menu {

std::string roundedText(float value, int decimals) {
    if (!std::isfinite(value)) return "0";
    const double scale = std::pow(10.0, decimals);
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const double rounded = std::nearbyint(double(value) * scale) / scale;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded);
    return std::string(buffer, result.ptr);
}

}  // namespace menu
