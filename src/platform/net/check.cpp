// The senders' side of decoding: each message's field list held to the same rules the
// decoder on the other side applies, before anything is sent.

#include <cmath>
#include <type_traits>

#include "platform/net/codec.hpp"
#include "platform/net/protocol.hpp"

namespace eng::net {
namespace {

using wire::HasWireFields;

std::string tooLong(std::string_view what, std::size_t limit) {
    return std::string(what) + " is longer than " + std::to_string(limit) + " bytes";
}

// `depth` counts the arrays already around this value. Kinds without a rule here pass, and `why`
// is written only when a rule is broken.
bool validValue(const Value& value, int depth, std::string& why) {
    if (auto* s = std::get_if<std::string>(&value.v); s && s->size() > Limits::kMaxText) {
        why = tooLong("a text", Limits::kMaxText);
        return false;
    }
    if (auto* b = std::get_if<Bytes>(&value.v); b && b->size() > Limits::kMaxText) {
        why = "bytes longer than " + std::to_string(Limits::kMaxText);
        return false;
    }
    if (auto* d = std::get_if<double>(&value.v); d && !std::isfinite(*d)) {
        why = "a number is not finite";
        return false;
    }
    if (auto* a = std::get_if<ValueArray>(&value.v)) {
        // Tested before the elements are visited, which also bounds the recursion. At the deepest
        // level a plain value still passes, but an array is refused even when it is empty.
        if (depth >= Limits::kMaxDepth) {
            why = "arrays nested too deep";
            return false;
        }
        if (a->size() > Limits::kMaxArray) {
            why = "an array has more than " + std::to_string(Limits::kMaxArray) + " elements";
            return false;
        }
        for (auto& e : *a)
            if (!validValue(e, depth + 1, why)) return false;
    }
    return true;
}

// Stops at the first bad entry. The cheap count comes first, so an oversized table is refused
// without walking it.
bool validTable(const Properties& properties, std::string& why) {
    if (properties.size() > Limits::kMaxProperties) {
        why = "too many properties";
        return false;
    }
    for (auto& [k, v] : properties) {
        if (k.empty() || k.size() > Limits::kMaxKey) {
            why = "property key '" + k + "' has a bad length";
            return false;
        }
        // The table counts as one level, so a property starts at depth 1 and may nest one array
        // fewer than content, which starts at 0.
        if (!validValue(v, 1, why)) {
            why = "property '" + k + "': " + why;
            return false;
        }
        // Needed besides the limits above: elements that each pass can still add up to too many
        // bytes.
        if (encodedSize(v) > Limits::kMaxPropertyBytes) {
            why = "property '" + k + "' is too large";
            return false;
        }
    }
    return true;
}

// Holds each field it is shown to its rules; the first one broken is the reason.
class Checker {
  public:
    // The reason doubles as the status, so every failure has to give a text that is not empty.
    bool ok() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }

    // These have no rule to break. A signed integer passed without a Range matches no overload, so
    // forgetting its range in a field list is a compile error.
    template <class T>
    requires std::is_unsigned_v<T> || std::is_same_v<T, bool>
    void operator()(std::string_view, T&) {}
    template <class T>
    requires std::is_integral_v<T>
    void operator()(std::string_view what, T& v, Range range) {
        if (v < range.lo || v > range.hi) fail(what, "is out of range");
    }
    template <class T>
    requires std::is_enum_v<T>
    void operator()(std::string_view what, T& v) {
        // The enum's type picks its range; the T{} value only selects the rangeOf overload.
        const Range range = rangeOf(T{});
        if (std::int64_t(v) < range.lo || std::int64_t(v) > range.hi) fail(what, "is out of range");
    }
    void operator()(std::string_view what, std::string& v, std::size_t maxBytes) {
        if (v.size() > maxBytes) failWith(tooLong(what, maxBytes));
    }
    void operator()(std::string_view what, std::string& v, std::size_t maxBytes, NotEmpty) {
        // The length test below still runs after this failure, but an empty text passes it and the
        // first reason is kept anyway.
        if (v.empty()) fail(what, "is empty");
        (*this)(what, v, maxBytes);
    }
    void operator()(std::string_view what, Bytes& v, std::size_t maxBytes) {
        if (v.size() > maxBytes) failWith(tooLong(what, maxBytes));
    }
    template <std::size_t N>
    void operator()(std::string_view what, std::array<float, N>& v) {
        // NaN and infinity are refused, and so is any magnitude above 1e30, with the same reason.
        for (float f : v)
            if (!std::isfinite(f) || std::fabs(f) > 1e30f) fail(what, "is not finite");
    }
    void operator()(std::string_view what, Properties& v) {
        if (std::string why; !validTable(v, why)) failWith(std::string(what) + ": " + why);
    }
    // The size is measured only once the value has passed its own rules. Content starts at depth
    // 0, the same as in validContent.
    void operator()(std::string_view what, Value& v, Content) {
        if (std::string why; !validValue(v, 0, why))
            failWith(std::string(what) + ": " + why);
        else if (encodedSize(v) > Limits::kMaxContentBytes)
            failWith(tooLong(what, Limits::kMaxContentBytes));
    }
    // The list itself is the outermost array, so its elements start at depth 1. That gives the
    // same nesting limit as checking the whole list as one Value, which is what Client::rpc does.
    void operator()(std::string_view what, ValueArray& v, MaxCount max, Content) {
        if (!count(what, v.size(), max)) return;
        for (auto& e : v)
            if (std::string why; !validValue(e, 1, why)) return failWith(std::string(what) + ": " + why);
        if (wire::encodedSize(v) > Limits::kMaxContentBytes)
            failWith(tooLong(what, Limits::kMaxContentBytes));
    }
    void operator()(std::string_view what, std::vector<std::string>& v, MaxCount max, std::size_t maxBytes) {
        if (!count(what, v.size(), max)) return;
        for (auto& s : v)
            (*this)(what, s, maxBytes);
    }
    void operator()(std::string_view what, std::vector<std::int32_t>& v, MaxCount max, Range range) {
        if (!count(what, v.size(), max)) return;
        for (auto& i : v)
            (*this)(what, i, range);
    }
    // Each stream shows its own fields to this same checker, so the rules inside a stream apply to
    // the batch as well.
    void operator()(std::string_view what, std::vector<Stream>& v, PackedStreams) {
        if (!count(what, v.size(), MaxCount{Limits::kMaxBatchedStreams})) return;
        for (auto& s : v)
            s.fields(*this);
    }
    template <HasWireFields T>
    void operator()(std::string_view what, std::vector<T>& v, MaxCount max) {
        if (!count(what, v.size(), max)) return;
        for (auto& e : v)
            e.fields(*this);
    }
    // A nested structure is checked through its own field list. Its fields report under their own
    // names, without the name of the outer field.
    template <HasWireFields T>
    void operator()(std::string_view, T& v) {
        v.fields(*this);
    }

  private:
    // On false the callers return at once, so a list that is too long is not walked.
    bool count(std::string_view what, std::size_t n, MaxCount max) {
        if (n <= max.n) return true;
        failWith(std::string(what) + ": more than " + std::to_string(max.n));
        return false;
    }
    void fail(std::string_view what, const char* why) { failWith(std::string(what) + " " + why); }
    // Field lists carry on after a failure, so later reasons must not replace the first one.
    void failWith(std::string why) {
        if (m_why.empty()) m_why = std::move(why);
    }

    std::string m_why;
};

}  // namespace

// Walks the fields of whichever message the variant holds. `error` may be null, and it is left
// untouched when the message passes.
bool check(const Message& message, std::string* error) {
    Checker checker;
    // The field list is one for reading and writing; the checker only reads the fields.
    std::visit([&](const auto& m) { const_cast<std::decay_t<decltype(m)>&>(m).fields(checker); }, message);
    if (!checker.ok() && error) *error = checker.why();
    return checker.ok();
}

// Applies the rules of a Content field to a bare value, so callers can refuse it before they build
// a message.
bool validContent(const Value& content, std::string* error) {
    std::string why;
    if (!validValue(content, 0, why)) {
        if (error) *error = why;
        return false;
    }
    if (encodedSize(content) > Limits::kMaxContentBytes) {
        if (error) *error = "larger than " + std::to_string(Limits::kMaxContentBytes) + " bytes";
        return false;
    }
    return true;
}

// Runs the same table rules as a Properties field, but the reason carries no field name in front.
bool validProperties(const Properties& properties, std::string* error) {
    std::string why;
    if (validTable(properties, why)) return true;
    if (error) *error = std::move(why);
    return false;
}

}  // namespace eng::net
