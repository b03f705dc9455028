// Whatever the bytes, decoding returns a message or a refusal; an accepted message encodes
// back to bytes that decode to the same message.

#include <cstdint>
#include <cstdlib>

#include "platform/net/protocol.hpp"

namespace net = eng::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (auto direction : {net::Direction::ToServer, net::Direction::ToClient}) {
        auto message = net::decode(bytes, direction);
        if (!message) continue;
        const auto again = net::encode(*message);
        auto back = net::decode(again, direction);
        if (!back || back->index() != message->index() || net::encode(*back) != again) std::abort();
    }
    return 0;
}
