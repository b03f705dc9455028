/*
 * Turns numbers and patterns into display text. formatText walks its pattern once, sending a
 * numeric field with a format to formatNumber and one without to the default text; roundedText
 * rounds first and then uses defaultText. The decimal point is added by hand or by std::to_chars,
 * so it is a dot in every locale.
 */
#include "platform/core/format.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

std::string formatNumber(double value, std::string_view pattern) {
    std::size_t dot = pattern.find('.');
    std::size_t wholeDigits = 0, decimals = 0;
    // Only zeros count, on either side of the first dot; other characters in the pattern have no
    // effect.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '0') (dot == std::string_view::npos || i < dot ? wholeDigits : decimals)++;
    double scale = std::pow(10.0, double(decimals));
    // Half away from zero, on a value nudged past binary noise (2.675 is stored as 2.67499...).
    double scaled = value * scale;
    double rounded = std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
    // Taken after rounding, so -0.3 under "0" prints "0" and not "-0".
    bool negative = rounded < 0;
    double magnitude = std::fabs(rounded);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    std::string digits = buffer;
    // Pads until a whole digit stands before the decimals: 0.05 under "0.00" scales to "5",
    // becomes "005" and splits into "0" and "05".
    while (digits.size() < decimals + std::max<std::size_t>(wholeDigits, 1))
        digits.insert(digits.begin(), '0');
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    while (whole.size() > 1 && whole.size() > wholeDigits && whole.front() == '0')
        whole.erase(whole.begin());
    // A pattern with no zero before the dot drops a lone zero: 0.5 under ".00" prints ".50".
    if (wholeDigits == 0 && whole == "0") whole.clear();
    std::string out = (negative ? "-" : "") + whole;
    if (decimals) out += "." + fraction;
    return out;
}

std::string defaultText(float value) {
    // Catches negative zero too, which std::to_chars would print as "-0".
    if (value == 0.f) return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string defaultText(double value) {
    if (value == 0.0) return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> list) {
    std::vector<FormatArg> args(list);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before fields, so "{{0}}" prints "{0}" and uses no argument.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        std::size_t close = pattern.find('}', i);
        // An opening brace that is never closed prints as it stands, with all that follows it.
        if (close == std::string_view::npos) {
            out += pattern.substr(i);
            break;
        }
        std::string_view field = pattern.substr(i + 1, close - i - 1);
        // Jumps to the closing brace; the loop's own ++i then steps past it.
        i = close;
        std::size_t colon = field.find(':');
        std::string_view indexText = field.substr(0, colon);
        std::string_view format =
            colon == std::string_view::npos ? std::string_view{} : field.substr(colon + 1);
        // from_chars leaves the index alone when it finds no number, so "{}" and "{:00}" mean
        // argument 0.
        std::size_t index = 0;
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        if (index >= args.size()) continue;
        const FormatArg& a = args[index];
        // A string is printed as it is, whatever format the field names.
        if (auto* s = std::get_if<std::string>(&a)) {
            out += *s;
        } else {
            double v = std::holds_alternative<int>(a) ? double(std::get<int>(a)) : std::get<double>(a);
            if (format.empty())
                out += std::holds_alternative<int>(a) ? std::to_string(std::get<int>(a)) : defaultText(v);
            else
                out += formatNumber(v, format);
        }
    }
    return out;
}

std::string roundedText(float value, int decimals) {
    // In float arithmetic, as the texts were always computed: 0.35f * 10 is exactly 3.5f.
    float scale = float(std::pow(10.0, decimals));
    float r = roundHalfEven(value * scale) / scale;
    return defaultText(r);
}

std::string textPosition(std::string_view text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace eng
