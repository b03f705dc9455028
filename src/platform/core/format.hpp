#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// Number formats of the game's texts. A pattern of zeros ("0", "00", "000", "0.0") prints the
// value rounded (half away from zero) to the pattern's decimals and padded with zeros to at
// least the pattern's whole digits: formatNumber(59.6, "00") == "60", formatNumber(7, "000") == "007".
std::string formatNumber(double value, std::string_view pattern);

// The shortest text that reads back as the same float: 1.2f -> "1.2", 3.f -> "3".
std::string defaultText(float value);
std::string defaultText(double value);

// Composite formatting: "{0:00} : {1:00}" with arguments; "{0}" prints an argument's default
// text. Braces are doubled ("{{") to print one. An index without an argument prints nothing.
using FormatArg = std::variant<double, int, std::string>;
std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> args);

// Shown as round(v x 10^decimals) / 10^decimals, rounded half to even, in default text:
// roundedText(2.25, 1) == "2.2".
std::string roundedText(float value, int decimals);

// "line L, column C" (from 1) of a byte offset into a text, for pointing at a syntax error.
std::string textPosition(std::string_view text, std::size_t byte);

}  // namespace eng
