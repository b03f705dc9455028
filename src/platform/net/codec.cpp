#include "platform/net/codec.hpp"

#include <cmath>

#include "platform/net/wire.hpp"

namespace eng::net::wire {

void packString(Packer& p, std::string_view s) {
    p.pack_str(std::uint32_t(s.size()));
    p.pack_str_body(s.data(), std::uint32_t(s.size()));
}

void packBytes(Packer& p, const Bytes& b) {
    p.pack_bin(std::uint32_t(b.size()));
    p.pack_bin_body(reinterpret_cast<const char*>(b.data()), std::uint32_t(b.size()));
}

void packValue(Packer& p, const Value& value) {
    struct Visitor {
        Packer& p;
        void operator()(std::monostate) const { p.pack_nil(); }
        void operator()(bool b) const { b ? p.pack_true() : p.pack_false(); }
        void operator()(std::int64_t i) const { p.pack_int64(i); }
        void operator()(double d) const {
            // Floats that survive the round trip go as 4 bytes: poses and tuning values mostly do.
            if (double(float(d)) == d)
                p.pack_float(float(d));
            else
                p.pack_double(d);
        }
        void operator()(const std::string& s) const { packString(p, s); }
        void operator()(const Bytes& b) const { packBytes(p, b); }
        void operator()(const ValueArray& a) const {
            p.pack_array(std::uint32_t(a.size()));
            for (auto& e : a)
                packValue(p, e);
        }
    };
    std::visit(Visitor{p}, value.v);
}

void packProperties(Packer& p, const Properties& properties) {
    p.pack_map(std::uint32_t(properties.size()));
    for (auto& [k, v] : properties) {
        packString(p, k);
        packValue(p, v);
    }
}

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
            if (depth >= Limits::kMaxDepth) reject("value: nested too deep");
            if (o.via.array.size > Limits::kMaxArray) reject("value: too many elements");
            ValueArray out;
            out.reserve(o.via.array.size);
            for (std::uint32_t i = 0; i < o.via.array.size; ++i)
                out.push_back(readValue(o.via.array.ptr[i], depth + 1));
            return Value(std::move(out));
        }
        default:
            reject("value: unsupported type");
    }
}

std::size_t encodedSize(const ValueArray& values) {
    msgpack::sbuffer buffer;
    Packer p(buffer);
    p.pack_array(std::uint32_t(values.size()));
    for (auto& v : values)
        packValue(p, v);
    return buffer.size();
}

}  // namespace eng::net::wire
