/*
 * Reads a Value as the type a caller wants and prints one as text. Each reader checks which
 * alternative the variant holds and, on a mismatch, gives a fallback instead of throwing; only
 * integers and doubles convert into each other. Printing visits the variant and recurses through
 * nested arrays.
 */
#include "platform/net/value.hpp"

#include <cstdio>

namespace eng::net {

bool Value::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return fallback;
}

std::int64_t Value::asInt(std::int64_t fallback) const {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // The bounds sit just inside the 64-bit range (about 9.223e18), as converting a double
        // outside it is undefined. NaN fails both comparisons and gets the fallback too.
        if (*d > -9.2e18 && *d < 9.2e18) return std::int64_t(*d);
    }
    return fallback;
}

double Value::asDouble(double fallback) const {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return double(*i);
    return fallback;
}

const std::string& Value::asString() const {
    // Static, so the returned reference outlives the call.
    static const std::string kEmpty;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return kEmpty;
}

const ValueArray& Value::asArray() const {
    static const ValueArray kEmpty;
    if (auto* a = std::get_if<ValueArray>(&v)) return *a;
    return kEmpty;
}

std::string toString(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "nil"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[32];
            // At most six significant digits: 2.0 prints as 2, like the integer.
            std::snprintf(buf, sizeof buf, "%g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Bytes& b) const { return "<" + std::to_string(b.size()) + " bytes>"; }
        std::string operator()(const ValueArray& a) const {
            std::string out = "[";
            for (std::size_t i = 0; i < a.size(); ++i)
                out += (i ? ", " : "") + toString(a[i]);
            return out + "]";
        }
    };
    return std::visit(Visitor{}, value.v);
}

}  // namespace eng::net
