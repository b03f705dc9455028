#pragma once

// What the encoder, the decoder and the senders' checks share (inside net/ only: nothing
// outside sees msgpack): the msgpack forms of the values that travel, so a value is written,
// read and measured one way, and the field count of a message or of a struct in one.

#include <concepts>
#include <string>
#include <string_view>

#include <msgpack.hpp>

#include "platform/net/value.hpp"

namespace eng::net::wire {

using Packer = msgpack::packer<msgpack::sbuffer>;

void packString(Packer& p, std::string_view s);
void packBytes(Packer& p, const Bytes& b);
void packValue(Packer& p, const Value& value);
void packProperties(Packer& p, const Properties& properties);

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
