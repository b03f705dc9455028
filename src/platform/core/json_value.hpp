#pragma once

// A JSON document as plain values, for game code that reads and writes data files of its own
// (course files, the scenes made from them) without seeing the parser. Objects keep their
// members in file order, so a file read and written again reads the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class JsonValue {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    struct Member;
    using Array = std::vector<JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : m_v(b) {}
    JsonValue(int n) : m_v(double(n)) {}
    JsonValue(float n) : m_v(double(n)) {}
    JsonValue(double n) : m_v(n) {}
    JsonValue(const char* s) : m_v(std::string(s)) {}
    JsonValue(std::string s) : m_v(std::move(s)) {}
    JsonValue(std::string_view s) : m_v(std::string(s)) {}
    JsonValue(Array a) : m_v(std::move(a)) {}
    JsonValue(Object o) : m_v(std::move(o)) {}
    static JsonValue array() { return JsonValue(Array{}); }
    static JsonValue object() { return JsonValue(Object{}); }

    Kind kind() const { return Kind(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    // Readers with a fallback for a value of another kind (bad data is not thrown at callers).
    bool asBool(bool fallback = false) const;
    double asNumber(double fallback = 0) const;
    const std::string& asString() const;  // "" for other kinds
    const Array& items() const;           // empty for other kinds
    const Object& members() const;        // empty for other kinds
    std::size_t size() const;             // elements or members; 0 for the rest

    // Object members by key: null when absent (or when this is not an object).
    const JsonValue* find(std::string_view key) const;
    JsonValue* find(std::string_view key);
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The member, added (as null) when absent; a null value becomes an empty object first.
    JsonValue& operator[](std::string_view key);
    void erase(std::string_view key);
    // Appends to an array; a null value becomes an empty array first.
    void push(JsonValue value);
    // The elements to change in place; null when this is not an array.
    Array* mutableItems() { return std::get_if<Array>(&m_v); }
    Object* mutableMembers() { return std::get_if<Object>(&m_v); }

    bool operator==(const JsonValue& other) const;

  private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> m_v;
};

struct JsonValue::Member {
    std::string key;
    JsonValue value;
    bool operator==(const Member& other) const = default;
};

struct JsonParse {
    std::optional<JsonValue> value;
    std::string error;  // "line 3, column 5: ..." when the text is not JSON
};
JsonParse parseJson(std::string_view text);

struct JsonWriteStyle {
    // Arrays under these member names are written one element a line; everything inside an
    // element stays on that line. A long list of objects then reads (and compares) like a table.
    std::vector<std::string> expand;
    // Numbers are rounded to this many decimals and written without trailing zeros.
    int decimals = 4;
};
// Ends with a newline.
std::string writeJson(const JsonValue& value, const JsonWriteStyle& style = {});

}  // namespace eng
