// Three peers, two of them in a room, send arbitrary messages: input is a sequence of
// [peer byte][length byte][bytes]. The service must neither crash nor leak memory, whatever
// order and content it is fed.

#include <cstdint>
#include <vector>

#include "platform/core/log.hpp"
#include "server/service.hpp"

namespace net = eng::net;

namespace {

struct NullOutbox final : server::Outbox {
    void send(std::span<const server::PeerId>, net::Channel, const std::vector<std::uint8_t>&,
              std::vector<server::PeerId>&) override {}
    void disconnect(server::PeerId, net::ErrorCode) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::setStderrLevel(eng::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    NullOutbox outbox;
    server::Options options;
    server::Service service(options, outbox);
    double now = 1.0;
    auto feed = [&](server::PeerId peer, const net::Message& m) {
        auto b = net::encode(m);
        service.peerMessage(peer, net::channelOf(m), b, now);
    };
    for (server::PeerId p = 1; p <= 3; ++p) {
        service.peerConnected(p, p, now);
        feed(p, net::Hello{net::kProtocolVersion, "1.20", "eu", "P" + std::to_string(p)});
    }
    feed(1, net::CreateRoom{"R", 4, true, true, {{"Map", "Roofs"}}, {"Map"}, {}, {}});
    feed(2, net::JoinRoom{"R", {}, {}});
    feed(3, net::JoinLobby{});
    std::size_t i = 0;
    while (i + 2 <= size) {
        const server::PeerId peer = 1 + data[i] % 4;  // peer 4 never connected
        const net::Channel channel = (data[i] & 0x80) ? net::kStreamChannel : net::kReliableChannel;
        const std::size_t n = std::min<std::size_t>(data[i + 1], size - i - 2);
        service.peerMessage(peer, channel, std::span(data + i + 2, n), now);
        if (data[i] & 0x40) service.peerDisconnected(peer);
        now += 0.05;
        service.tick(now);
        i += 2 + n;
    }
    return 0;
}
