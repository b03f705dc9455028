// Decoding: each message's field list, read in order, every field held to its rules before
// the message is handed on.

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/net/codec.hpp"
#include "platform/net/packed_streams.hpp"
#include "platform/net/protocol.hpp"

namespace eng::net {
namespace {

using wire::HasWireFields;
using wire::reject;

// Joins the field's name and the reason, as in "type: out of range". Being noreturn, it lets
// readInt leave its variable unset on the failing branch.
[[noreturn]] void fail(std::string_view what, const char* why) {
    reject(std::string(what) + ": " + why);
}

// msgpack keeps integers of zero and above in u64 and negative ones in i64, so each is read from
// its own member. Both ends of range are allowed values.
std::int64_t readInt(const msgpack::object& o, Range range, std::string_view what) {
    std::int64_t v;
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // Compared unsigned, before the cast: 2^63 + 5 would turn into a large negative number as
        // an int64 and be judged as one.
        if (o.via.u64 > std::uint64_t(range.hi)) fail(what, "out of range");
        v = std::int64_t(o.via.u64);
    } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        v = o.via.i64;
    } else {
        fail(what, "not an integer");
    }
    if (v < range.lo || v > range.hi) fail(what, "out of range");
    return v;
}

// maxCount is only a ceiling; callers that need an exact count compare the size themselves. The
// result refers into the unpacked message, so it must be used before decode() empties the zone.
const msgpack::object_array& readArray(const msgpack::object& o, std::size_t maxCount,
                                       std::string_view what) {
    if (o.type != msgpack::type::ARRAY) fail(what, "not an array");
    if (o.via.array.size > maxCount) fail(what, "too many elements");
    return o.via.array;
}

// The limit counts bytes, not characters. The text is copied by length, so zero bytes inside it
// survive.
std::string readString(const msgpack::object& o, std::size_t maxBytes, std::string_view what) {
    if (o.type != msgpack::type::STR) fail(what, "not a string");
    if (o.via.str.size > maxBytes) fail(what, "too long");
    return std::string(o.via.str.ptr, o.via.str.size);
}

// For std::uint8_t this gives {0, 255}, so readInt refuses 256 before the cast could wrap it to 0.
template <class T>
constexpr Range typeRange() {
    return {std::int64_t(std::numeric_limits<T>::min()), std::int64_t(std::numeric_limits<T>::max())};
}

// Reads the fields it is shown, in order, from the elements of one msgpack array.
class Reader {
  public:
    // The caller must have matched the array's size to the field count first, because next() steps
    // forward with no bounds check of its own.
    explicit Reader(const msgpack::object* elements) : m_at(elements) {}

    void operator()(std::string_view what, bool& v) {
        const msgpack::object& o = next();
        if (o.type != msgpack::type::BOOLEAN) fail(what, "not a bool");
        v = o.via.boolean;
    }
    template <class T>
    requires std::is_unsigned_v<T>
    void operator()(std::string_view what, T& v) { v = T(readInt(next(), typeRange<T>(), what)); }
    template <class T>
    requires std::is_integral_v<T>
    void operator()(std::string_view what, T& v, Range range) { v = T(readInt(next(), range, what)); }
    template <class T>
    requires std::is_enum_v<T>
    void operator()(std::string_view what, T& v) { v = T(readInt(next(), rangeOf(T{}), what)); }
    void operator()(std::string_view what, std::string& v, std::size_t maxBytes) {
        v = readString(next(), maxBytes, what);
    }
    void operator()(std::string_view what, std::string& v, std::size_t maxBytes, NotEmpty) {
        v = readString(next(), maxBytes, what);
        if (v.empty()) fail(what, "empty");
    }
    void operator()(std::string_view what, Bytes& v, std::size_t maxBytes) {
        const msgpack::object& o = next();
        if (o.type != msgpack::type::BIN) fail(what, "not bytes");
        if (o.via.bin.size > maxBytes) fail(what, "too long");
        auto* d = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
        v.assign(d, d + o.via.bin.size);
    }
    void operator()(std::string_view what, std::vector<Stream>& v, PackedStreams) {
        const msgpack::object& o = next();
        if (o.type != msgpack::type::BIN) fail(what, "not bytes");
        if (o.via.bin.size > Limits::kMaxBatchBytes) fail(what, "too long");
        std::string why;
        if (!unpackStreams({reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr), o.via.bin.size}, v, why))
            reject(std::string(what) + ": " + why);
    }
    template <std::size_t N>
    void operator()(std::string_view what, std::array<float, N>& v) {
        // readArray refuses more than N elements and the next line fewer: for three floats, four
        // fail as "too many elements" and two as "needs 3 numbers".
        auto& a = readArray(next(), N, what);
        if (a.size != N) reject(std::string(what) + ": needs " + std::to_string(N) + " numbers");
        for (std::size_t i = 0; i < N; ++i)
            v[i] = readFloat(a.ptr[i], what);
    }
    void operator()(std::string_view what, Properties& v) { v = readProperties(next(), what); }
    void operator()(std::string_view what, Value& v, Content) {
        v = wire::readValue(next(), 0);
        // Measured by encoding the value again into a sink that only counts, so the limit applies
        // to the encoded size, not the size in memory.
        if (encodedSize(v) > Limits::kMaxContentBytes) fail(what, "too large");
    }
    // Elements are appended without clearing v, so v must start empty. The count is limited before
    // reserve(), the encoded total once everything is read.
    void operator()(std::string_view what, ValueArray& v, MaxCount max, Content) {
        auto& a = readArray(next(), max.n, what);
        v.reserve(a.size);
        for (std::uint32_t i = 0; i < a.size; ++i)
            v.push_back(wire::readValue(a.ptr[i], 1));
        if (wire::encodedSize(v) > Limits::kMaxContentBytes) fail(what, "too large");
    }
    void operator()(std::string_view what, std::vector<std::string>& v, MaxCount max, std::size_t maxBytes) {
        auto& a = readArray(next(), max.n, what);
        v.reserve(a.size);
        for (std::uint32_t i = 0; i < a.size; ++i)
            v.push_back(readString(a.ptr[i], maxBytes, what));
    }
    void operator()(std::string_view what, std::vector<std::int32_t>& v, MaxCount max, Range range) {
        auto& a = readArray(next(), max.n, what);
        v.reserve(a.size);
        for (std::uint32_t i = 0; i < a.size; ++i)
            v.push_back(std::int32_t(readInt(a.ptr[i], range, what)));
    }
    template <HasWireFields T>
    void operator()(std::string_view what, std::vector<T>& v, MaxCount max) {
        auto& a = readArray(next(), max.n, what);
        v.resize(a.size);
        for (std::uint32_t i = 0; i < a.size; ++i)
            readFields(a.ptr[i], v[i], what);
    }
    template <HasWireFields T>
    void operator()(std::string_view what, T& v) {
        readFields(next(), v, what);
    }

  private:
    const msgpack::object& next() { return m_at[m_index++]; }

    // A struct inside a message: an array of exactly its fields.
    template <HasWireFields T>
    static void readFields(const msgpack::object& o, T& v, std::string_view what) {
        // readArray turns away extra fields, the size test missing ones. The nested array gets its
        // own Reader, so the outer one moves on by a single element however many fields the struct
        // has.
        const std::size_t count = wire::fieldCount<T>();
        auto& a = readArray(o, count, what);
        if (a.size != count) fail(what, "wrong field count");
        Reader inner(a.ptr);
        v.fields(inner);
    }

    // Whole numbers are accepted too. msgpack widens a FLOAT32 to double when unpacking, so both
    // float types are read from f64.
    static float readFloat(const msgpack::object& o, std::string_view what) {
        double d;
        if (o.type == msgpack::type::FLOAT32 || o.type == msgpack::type::FLOAT64)
            d = o.via.f64;
        else if (o.type == msgpack::type::POSITIVE_INTEGER)
            d = double(o.via.u64);
        else if (o.type == msgpack::type::NEGATIVE_INTEGER)
            d = double(o.via.i64);
        else
            fail(what, "not a number");
        // The bound sits below the largest float, about 3.4e38, so the narrowing cannot overflow:
        // 1e300 is finite as a double but is refused here.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) fail(what, "not finite");
        return float(d);
    }

    static Properties readProperties(const msgpack::object& o, std::string_view what) {
        if (o.type != msgpack::type::MAP) fail(what, "not a map");
        if (o.via.map.size > Limits::kMaxProperties) fail(what, "too many entries");
        Properties out;
        for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
            auto& kv = o.via.map.ptr[i];
            std::string key = readString(kv.key, Limits::kMaxKey, "property key");
            if (key.empty()) reject("property key: empty");
            Value v = wire::readValue(kv.val, 1);
            if (encodedSize(v) > Limits::kMaxPropertyBytes) reject("property '" + key + "': value too large");
            // emplace() keeps the first entry and reports false for a repeated key, which rejects
            // the message instead of silently letting one value win.
            if (!out.emplace(std::move(key), std::move(v)).second) fail(what, "duplicate key");
        }
        return out;
    }

    const msgpack::object* m_at;
    std::size_t m_index = 0;
};

bool sentTo(Sender sender, Direction direction) {
    if (sender == Sender::Either) return true;
    return direction == Direction::ToServer ? sender == Sender::Client : sender == Sender::Server;
}

// Element 0 is the type number, already read by decode(), so a message with three fields is an
// array of four and the Reader starts at element 1. Direction and count are settled before any
// field is read.
template <class T>
Message decodeAs(const msgpack::object_array& a, Direction direction) {
    if (!sentTo(T::kKind.sender, direction)) reject("message not meant for this side");
    if (a.size != wire::fieldCount<T>() + 1) reject("wrong field count");
    T m;
    Reader reader(a.ptr + 1);
    m.fields(reader);
    return Message(std::move(m));
}

using Decoder = Message (*)(const msgpack::object_array&, Direction);

template <std::size_t... I>
constexpr std::array<Decoder, sizeof...(I)> decoders(std::index_sequence<I...>) {
    return {&decodeAs<std::variant_alternative_t<I, Message>>...};
}

constexpr auto kDecoders = decoders(std::make_index_sequence<std::variant_size_v<Message>>());

}  // namespace

// Returns nothing on failure, with the reason in error if one was given; on success error is left
// as it was. Truncated input or an exceeded limit makes msgpack throw, which ends in the second
// handler.
std::optional<Message> decode(std::span<const std::uint8_t> bytes, Direction direction, std::string* error) {
    const std::size_t maxBytes =
        direction == Direction::ToServer ? Limits::kMaxClientMessage : Limits::kMaxServerMessage;
    try {
        if (bytes.empty()) reject("empty message");
        if (bytes.size() > maxBytes) reject("message too large");
        // Bounds the allocation a hostile header can ask for before any element is read.
        const msgpack::unpack_limit limit(
            /*array*/ Limits::kMaxListedRooms, /*map*/ Limits::kMaxProperties,
            /*str*/ Limits::kMaxText, /*bin*/ std::max(Limits::kMaxText, Limits::kMaxBatchBytes), /*ext*/ 0,
            /*depth*/ 8);
        std::size_t offset = 0;
        // One zone a thread, emptied after each message (what is decoded is copied out of it):
        // a fresh zone would take a large allocation for every pose a server reads.
        thread_local msgpack::zone zone;
        // Runs on a rejection as well as on success, and only after the return value is built, so
        // the message is complete before the objects it was read from go.
        struct Emptied {
            ~Emptied() { zone.clear(); }
        } emptied;
        bool referenced = false;
        const msgpack::object root =
            msgpack::unpack(zone, reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset,
                            referenced, nullptr, nullptr, limit);
        // unpack() stops after one object and leaves offset just behind it, so without this test
        // anything appended to a message would be ignored.
        if (offset != bytes.size()) reject("trailing bytes");
        if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) reject("not a message array");
        // Types start at 1, so type 1 uses slot 0; the range check keeps the index inside the
        // table.
        const auto type = readInt(root.via.array.ptr[0], Range{1, std::int64_t(kDecoders.size())}, "type");
        return kDecoders[std::size_t(type - 1)](root.via.array, direction);
    } catch (const wire::Reject& r) {
        if (error) *error = r.why;
    } catch (const std::exception& e) {
        if (error) *error = std::string("malformed: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace eng::net
