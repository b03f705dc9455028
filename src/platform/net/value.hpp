#pragma once

// The values that travel through the multiplayer service: property tables, remote-call
// arguments and event contents. A small closed set of types, so every message can be checked
// before use and nothing of the wire encoding leaks into game code.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::net {

struct Value;
using ValueArray = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

struct Value {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, ValueArray>;
    Storage v;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(std::int64_t(i)) {}
    Value(std::int64_t i) : v(i) {}
    Value(float f) : v(double(f)) {}
    Value(double d) : v(d) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(std::string_view s) : v(std::string(s)) {}
    Value(Bytes b) : v(std::move(b)) {}
    Value(ValueArray a) : v(std::move(a)) {}

    bool isNil() const { return std::holds_alternative<std::monostate>(v); }
    bool isBool() const { return std::holds_alternative<bool>(v); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v); }
    bool isNumber() const { return isInt() || std::holds_alternative<double>(v); }
    bool isString() const { return std::holds_alternative<std::string>(v); }
    bool isArray() const { return std::holds_alternative<ValueArray>(v); }

    // Readers with a fallback for a value of another type (bad data is not thrown at callers).
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;  // doubles are truncated
    double asDouble(double fallback = 0) const;           // ints are converted
    const std::string& asString() const;                  // "" for non-strings
    const ValueArray& asArray() const;                    // empty for non-arrays

    bool operator==(const Value& o) const = default;
};

// Custom properties of a room or a player: text keys, ordered so encodings are stable.
using Properties = std::map<std::string, Value, std::less<>>;

// Short readable form for logs and tests: 1, "text", [1, 2.5, "x"].
std::string toString(const Value& value);

}  // namespace eng::net
