#pragma once

// What the encoder, the decoder and the senders' checks share (inside net/ only: nothing
// outside sees msgpack): the msgpack forms of the values that travel, so a value is written,
// read and measured one way, and the field count of a message or of a struct in one.

#include <concepts>
#include <type_traits>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "platform/net/value.hpp"

namespace eng::net::wire {

// Where packed bytes go: straight into the message's own buffer, or only counted (sizes are
// checked often, and a count needs no memory).
struct ByteSink {
    std::vector<std::uint8_t>& out;
    void write(const char* p, std::size_t n) { out.insert(out.end(), p, p + n); }
};
struct SizeSink {
    std::size_t n = 0;
    void write(const char*, std::size_t k) { n += k; }
};
using Packer = msgpack::packer<ByteSink>;

template <class Sink>
void packString(msgpack::packer<Sink>& p, std::string_view s) {
    p.pack_str(std::uint32_t(s.size()));
    p.pack_str_body(s.data(), std::uint32_t(s.size()));
}

template <class Sink>
void packBytes(msgpack::packer<Sink>& p, const Bytes& b) {
    p.pack_bin(std::uint32_t(b.size()));
    p.pack_bin_body(reinterpret_cast<const char*>(b.data()), std::uint32_t(b.size()));
}

template <class Sink>
void packValue(msgpack::packer<Sink>& p, const Value& value) {
    struct Visitor {
        msgpack::packer<Sink>& p;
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

template <class Sink>
void packProperties(msgpack::packer<Sink>& p, const Properties& properties) {
    p.pack_map(std::uint32_t(properties.size()));
    for (auto& [k, v] : properties) {
        packString(p, k);
        packValue(p, v);
    }
}

// Thrown by the readers below and by the decoder; caught in decode(), the one place a bad
// message ends up.
struct Reject {
    std::string why;
};
[[noreturn]] void reject(std::string why);

// A value read at `depth` arrays deep (arrays deeper than Limits::kMaxDepth are refused).
Value readValue(const msgpack::object& o, int depth);

std::size_t encodedSize(const ValueArray& values);

struct FieldCounter {
    std::size_t n = 0;
    template <class T, class... Rules>
    void operator()(std::string_view, T&, Rules...) {
        ++n;
    }
};

// Types whose fields travel as one msgpack array: messages and the structs inside them.
template <class T>
concept HasWireFields = requires(T& t, FieldCounter& f) {
    t.fields(f);
};

// The wire type number of a message kind: its place in `Message`, plus one.
template <class T, class... Kinds>
constexpr std::uint8_t typeNumberIn(const std::variant<Kinds...>*) {
    constexpr bool same[] = {std::is_same_v<T, Kinds>...};
    std::size_t i = 0;
    while (!same[i])
        ++i;
    return std::uint8_t(i + 1);
}
template <class T, class MessageVariant>
inline constexpr std::uint8_t kTypeNumber = typeNumberIn<T>(static_cast<const MessageVariant*>(nullptr));

// How many fields `T` lists (counted once).
template <HasWireFields T>
std::size_t fieldCount() {
    static const std::size_t n = [] {
        T probe{};
        FieldCounter counter;
        probe.fields(counter);
        return counter.n;
    }();
    return n;
}

}  // namespace eng::net::wire
