/*
 * Gives access to JSON values and converts them from and to text. Reading lets nlohmann's parser
 * build an ordered tree, which fromParsed copies recursively into JsonValue; writing walks a
 * JsonValue and appends to one string. Objects are sequences of members rather than maps, so
 * members are written in the order they are held and a look-up is a linear search. Reading a value
 * as the wrong kind yields a fallback or something empty instead of an exception.
 */
#include "platform/core/json_value.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace eng {

namespace {

// Shared results for values of another kind: the accessors return references, so what they refer
// to must outlive the call.
const std::string kEmptyString;
const JsonValue::Array kEmptyArray;
const JsonValue::Object kEmptyObject;

}  // namespace

bool JsonValue::asBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&m_v);
    return b ? *b : fallback;
}

double JsonValue::asNumber(double fallback) const {
    const double* n = std::get_if<double>(&m_v);
    return n ? *n : fallback;
}

const std::string& JsonValue::asString() const {
    const std::string* s = std::get_if<std::string>(&m_v);
    return s ? *s : kEmptyString;
}

const JsonValue::Array& JsonValue::items() const {
    const Array* a = std::get_if<Array>(&m_v);
    return a ? *a : kEmptyArray;
}

const JsonValue::Object& JsonValue::members() const {
    const Object* o = std::get_if<Object>(&m_v);
    return o ? *o : kEmptyObject;
}

std::size_t JsonValue::size() const {
    if (const Array* a = std::get_if<Array>(&m_v)) return a->size();
    if (const Object* o = std::get_if<Object>(&m_v)) return o->size();
    return 0;
}

// Null both for an absent key and for a value that is not an object. The pointer leads into the
// member list, so adding or erasing members can invalidate it.
const JsonValue* JsonValue::find(std::string_view key) const {
    const Object* o = std::get_if<Object>(&m_v);
    if (!o) return nullptr;
    for (const Member& m : *o)
        if (m.key == key) return &m.value;
    return nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
    // The const overload does the search; casting const away is sound because this object was
    // reached as non-const.
    return const_cast<JsonValue*>(std::as_const(*this).find(key));
}

// Finds or adds a member. A null value first becomes an empty object, so root["a"]["b"] on a null
// root builds both levels. Any other kind that is not an object makes std::get throw
// std::bad_variant_access. The reference holds only until the member list next changes.
JsonValue& JsonValue::operator[](std::string_view key) {
    if (isNull()) m_v = Object{};
    if (JsonValue* existing = find(key)) return *existing;
    Object& o = std::get<Object>(m_v);
    o.push_back({std::string(key), JsonValue()});
    return o.back().value;
}

void JsonValue::erase(std::string_view key) {
    if (Object* o = std::get_if<Object>(&m_v))
        std::erase_if(*o, [&](const Member& m) { return m.key == key; });
}

// A null value becomes an array on its first push; a value of any other kind is left unchanged.
void JsonValue::push(JsonValue value) {
    if (isNull()) m_v = Array{};
    if (Array* a = std::get_if<Array>(&m_v)) a->push_back(std::move(value));
}

// Members are compared in sequence, so {"a":1,"b":2} differs from {"b":2,"a":1}.
bool JsonValue::operator==(const JsonValue& other) const {
    return m_v == other.m_v;
}

// --- reading ---------------------------------------------------------------------------------

namespace {

using Ordered = nlohmann::ordered_json;

// Copies the tree depth first, so the recursion goes as deep as the document nests.
JsonValue fromParsed(const Ordered& j) {
    switch (j.type()) {
        case Ordered::value_t::boolean:
            return JsonValue(j.get<bool>());
        case Ordered::value_t::number_integer:
        case Ordered::value_t::number_unsigned:
        case Ordered::value_t::number_float:
            // All numbers become doubles, so whole numbers are exact only up to 2^53:
            // 9007199254740993 reads as 9007199254740992.
            return JsonValue(j.get<double>());
        case Ordered::value_t::string:
            return JsonValue(j.get<std::string>());
        case Ordered::value_t::array: {
            JsonValue::Array a;
            a.reserve(j.size());
            for (const Ordered& e : j)
                a.push_back(fromParsed(e));
            return JsonValue(std::move(a));
        }
        case Ordered::value_t::object: {
            JsonValue::Object o;
            o.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it)
                o.push_back({it.key(), fromParsed(it.value())});
            return JsonValue(std::move(o));
        }
        default:
            return JsonValue();
    }
}

std::string lineColumn(std::string_view text, std::size_t byte) {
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

}  // namespace

JsonParse parseJson(std::string_view text) {
    JsonParse out;
    try {
        // When parsing throws, this assignment never happens and the value stays as JsonParse made
        // it.
        out.value = fromParsed(Ordered::parse(text.begin(), text.end()));
    } catch (const Ordered::parse_error& e) {
        std::string what = e.what();
        // The library's own prefix repeats the position in bytes; the line and column say it better.
        if (auto at = what.find("error: "); at != std::string::npos) what = what.substr(at + 7);
        // The library counts bytes from 1 and lineColumn takes an offset from 0. Zero is kept as
        // it is, since subtracting from it would wrap around.
        out.error = lineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + what;
    }
    return out;
}

// --- writing ---------------------------------------------------------------------------------

namespace {

void writeString(std::string& out, const std::string& s) {
    out += '"';
    // Must be unsigned: as signed chars, the bytes of UTF-8 text would be negative, pass the test
    // for control characters below and be escaped. This way they are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

// Rounds to at most `decimals` places and drops trailing zeros: 2.5 at three decimals is printed
// as "2.500" and trimmed to "2.5". JSON has no infinity or NaN, so those become null.
void writeNumber(std::string& out, double v, int decimals) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 12));
    double r = std::round(v * scale) / scale;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    // Whole values below 1e15 are written without a point, so 3.0 gives "3".
    if (std::abs(r) < 1e15 && r == std::floor(r)) {
        std::snprintf(buf, sizeof buf, "%.0f", r);
        out += buf;
        return;
    }
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 12), r);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    out += s;
}

// Appends JSON text to `out` in two layouts: value() keeps everything on the current line, while
// expanded() gives each element of a list its own line. The two call each other through object
// members, with `depth` carrying the indentation. The style is held by reference and must outlive
// the writer.
struct Writer {
    const JsonWriteStyle& style;
    std::string out;

    // Matches on the key alone, at whatever depth it occurs. An empty list is left to value(),
    // which prints "[]" on the same line.
    bool expands(const std::string& key, const JsonValue& v) const {
        return v.isArray() && !v.items().empty() &&
               std::find(style.expand.begin(), style.expand.end(), key) != style.expand.end();
    }
    void newline(int depth) {
        // One space for each level of depth.
        out += '\n';
        out.append(std::size_t(depth), ' ');
    }

    void value(const JsonValue& v, int depth) {
        switch (v.kind()) {
            case JsonValue::Kind::Null:
                out += "null";
                break;
            case JsonValue::Kind::Bool:
                out += v.asBool() ? "true" : "false";
                break;
            case JsonValue::Kind::Number:
                writeNumber(out, v.asNumber(), style.decimals);
                break;
            case JsonValue::Kind::String:
                writeString(out, v.asString());
                break;
            case JsonValue::Kind::Array: {
                out += '[';
                bool first = true;
                for (const JsonValue& e : v.items()) {
                    if (!first) out += ", ";
                    first = false;
                    // Elements are written without a key to look up, so an array directly inside
                    // an array stays on its line. The depth is unchanged because no new line was
                    // begun.
                    value(e, depth);
                }
                out += ']';
                break;
            }
            case JsonValue::Kind::Object: {
                out += '{';
                bool first = true;
                for (const JsonValue::Member& m : v.members()) {
                    if (!first) out += ", ";
                    first = false;
                    writeString(out, m.key);
                    out += ": ";
                    // The depth grows even though the object itself stays on one line, so that a
                    // list expanded inside it is indented further than the line holding it.
                    if (expands(m.key, m.value))
                        expanded(m.value, depth + 1);
                    else
                        value(m.value, depth + 1);
                }
                out += '}';
                break;
            }
        }
    }

    void expanded(const JsonValue& list, int depth) {
        out += '[';
        bool first = true;
        for (const JsonValue& e : list.items()) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            value(e, depth + 1);
        }
        // Puts the closing bracket at the depth the list was given, one space left of its
        // elements.
        newline(depth);
        out += ']';
    }
};

}  // namespace

// With {"a":[1,2],"b":[3]} and only "b" in style.expand, "a" is written as [1, 2] on its own line,
// while the 3 of "b" gets a line indented by two spaces. The text ends with a newline.
std::string writeJson(const JsonValue& value, const JsonWriteStyle& style) {
    Writer w{style, {}};
    // A root that is not an object goes on one line; a root array has no key, so style.expand
    // cannot apply to it.
    if (!value.isObject()) {
        w.value(value, 0);
    } else {
        // The top level always takes a line a member.
        w.out += '{';
        bool first = true;
        for (const JsonValue::Member& m : value.members()) {
            if (!first) w.out += ',';
            first = false;
            w.newline(1);
            writeString(w.out, m.key);
            w.out += ": ";
            if (w.expands(m.key, m.value))
                w.expanded(m.value, 1);
            else
                w.value(m.value, 1);
        }
        w.newline(0);
        w.out += '}';
    }
    w.out += '\n';
    return w.out;
}

}  // namespace eng
