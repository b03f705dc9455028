/*
 * Turns a bound argument into the scalar type a method takes, trying the variant's alternatives in
 * turn and falling back to 0, false or an empty string when none converts.
 */
#include "platform/scene/methods.hpp"

#include <charconv>

#include "platform/core/numbers.hpp"

namespace eng {

int Methods::asInt(const MethodArg& a) {
    if (auto* v = std::get_if<int>(&a)) return *v;
    if (auto* v = std::get_if<float>(&a)) return wholeInt(double(*v)).value_or(0);
    if (auto* v = std::get_if<bool>(&a)) return *v ? 1 : 0;
    if (auto* v = std::get_if<std::string>(&a)) {
        // from_chars reads a leading integer and leaves out untouched on failure, so "12px" gives
        // 12, while "abc" or an out-of-range number gives 0.
        int out = 0;
        std::from_chars(v->data(), v->data() + v->size(), out);
        return out;
    }
    return 0;
}

float Methods::asFloat(const MethodArg& a) {
    if (auto* v = std::get_if<float>(&a)) return *v;
    if (auto* v = std::get_if<int>(&a)) return float(*v);
    if (auto* v = std::get_if<bool>(&a)) return *v ? 1.f : 0.f;
    if (auto* v = std::get_if<std::string>(&a)) {
        // stof throws on text that starts with no number and on overflow; both end as 0 here.
        try {
            return std::stof(*v);
        } catch (...) {
            return 0.f;
        }
    }
    return 0.f;
}

bool Methods::asBool(const MethodArg& a) {
    if (auto* v = std::get_if<bool>(&a)) return *v;
    if (auto* v = std::get_if<int>(&a)) return *v != 0;
    if (auto* v = std::get_if<float>(&a)) return *v != 0.f;
    // The match is exact: "True" or "2" reads as false.
    if (auto* v = std::get_if<std::string>(&a)) return *v == "true" || *v == "1";
    return false;
}

std::string Methods::asString(const MethodArg& a) {
    if (auto* v = std::get_if<std::string>(&a)) return *v;
    if (auto* v = std::get_if<int>(&a)) return std::to_string(*v);
    if (auto* v = std::get_if<float>(&a)) return std::to_string(*v);
    if (auto* v = std::get_if<bool>(&a)) return *v ? "true" : "false";
    return {};
}

}  // namespace eng
