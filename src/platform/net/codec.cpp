/*
 * Turns unpacked msgpack objects into Value, checking finiteness, lengths and nesting on the way,
 * and measures the packed size of a ValueArray. Reading recurses through arrays, and a breach
 * leaves by throwing Reject, so a caller never gets a half-built value. Measuring runs the same
 * packValue template as real encoding, with a sink that only counts, so both agree on size.
 */
#include "platform/net/codec.hpp"

#include <cmath>

#include "platform/net/wire.hpp"

namespace eng::net::wire {

void reject(std::string why) {
    throw Reject{std::move(why)};
}

Value readValue(const msgpack::object& o, int depth) {
    switch (o.type) {
        case msgpack::type::NIL:
            return Value();
        case msgpack::type::BOOLEAN:
            return Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // msgpack writes integral floats as integers; one past int64 was such a float.
            if (o.via.u64 > std::uint64_t(INT64_MAX)) return Value(double(o.via.u64));
            return Value(std::int64_t(o.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(std::int64_t(o.via.i64));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            if (!std::isfinite(o.via.f64)) reject("value: not finite");
            return Value(o.via.f64);
        case msgpack::type::STR:
            if (o.via.str.size > Limits::kMaxText) reject("value: too long");
            return Value(std::string(o.via.str.ptr, o.via.str.size));
        case msgpack::type::BIN: {
            if (o.via.bin.size > Limits::kMaxText) reject("value: bytes too long");
            auto* b = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
            return Value(Bytes(b, b + o.via.bin.size));
        }
        case msgpack::type::ARRAY: {
            // With a first call at depth 0, exactly kMaxDepth nested arrays pass and one more
            // throws. Both checks come before the reserve, so a claimed element count cannot
            // allocate beyond kMaxArray.
            if (depth >= Limits::kMaxDepth) reject("value: nested too deep");
            if (o.via.array.size > Limits::kMaxArray) reject("value: too many elements");
            ValueArray out;
            out.reserve(o.via.array.size);
            for (std::uint32_t i = 0; i < o.via.array.size; ++i)
                out.push_back(readValue(o.via.array.ptr[i], depth + 1));
            return Value(std::move(out));
        }
        // Maps and extension types end here; reject() is noreturn, so no return value is needed.
        default:
            reject("value: unsupported type");
    }
}

std::size_t encodedSize(const ValueArray& values) {
    SizeSink size;
    msgpack::packer<SizeSink> p(size);
    p.pack_array(std::uint32_t(values.size()));
    for (auto& v : values)
        packValue(p, v);
    return size.n;
}

}  // namespace eng::net::wire
