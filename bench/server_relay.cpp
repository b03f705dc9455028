// The service's own work on what it handles most, without sockets: a pose relayed to a room
// of five (with its share of the send ticks), and the room list a player gets on joining a
// lobby of 200 rooms.

#include <benchmark/benchmark.h>

#include "platform/net/protocol.hpp"
#include "server/service.hpp"

namespace net = eng::net;

namespace {

// Counts what the service sends, as a socket would take it.
struct CountingOutbox final : server::Outbox {
    std::uint64_t messages = 0, bytes = 0;
    void send(std::span<const server::PeerId> to, net::Channel, const std::vector<std::uint8_t>& b,
              std::vector<server::PeerId>&) override {
        messages += to.size();
        bytes += to.size() * b.size();
    }
    void disconnect(server::PeerId, net::ErrorCode) override {}
};

void feed(server::Service& s, server::PeerId peer, const net::Message& m, double now) {
    s.peerMessage(peer, net::channelOf(m), net::encode(m), now);
}

// `rooms` rooms of five, every peer introduced and seated; peer ids 1 ...
void fill(server::Service& s, int rooms, double now) {
    server::PeerId id = 1;
    for (int r = 0; r < rooms; ++r)
        for (int seat = 0; seat < 5; ++seat, ++id) {
            s.peerConnected(id, id, now);
            feed(s, id, net::Hello{net::kProtocolVersion, "1.20", "eu", "P" + std::to_string(id)}, now);
            const std::string room = "Room " + std::to_string(r);
            if (seat == 0)
                feed(s, id, net::CreateRoom{room, 5, true, true, {{"Map", "Roofs"}}, {"Map"}, {}, {}}, now);
            else
                feed(s, id, net::JoinRoom{room, {}, {}}, now);
        }
}

}  // namespace

static void BM_RelayPoseToARoomOfFive(benchmark::State& state) {
    CountingOutbox out;
    server::Options options;
    options.streamRate = 1e12;  // the benchmark's pace is not a flood
    options.streamBurst = 1e12;
    server::Service service(options, out);
    fill(service, 200, 1.0);
    // Each peer's own view: actor 1..5 of its room, view actor * 1000 + 1.
    std::vector<std::vector<std::uint8_t>> poses;
    for (int actor = 1; actor <= 5; ++actor)
        poses.push_back(net::encode(net::Stream{0, {{actor * net::kViewsPerActor + 1, net::Bytes(28, 1)}}}));
    double now = 1.0;
    std::size_t i = 0;
    const std::uint64_t before = out.messages;
    for (auto _ : state) {
        const server::PeerId peer = server::PeerId(1 + i % 1000);
        service.peerMessage(peer, net::kStreamChannel, poses[(peer - 1) % 5], now);
        now += 1e-6;
        // A send tick every 200 poses: a few milliseconds' worth at 1,000 players.
        if (++i % 200 == 0) service.flushRelays();
    }
    service.flushRelays();
    state.counters["datagrams/pose"] = double(out.messages - before) / double(i);
}
BENCHMARK(BM_RelayPoseToARoomOfFive);

static void BM_RoomListOfALobbyOf200Rooms(benchmark::State& state) {
    CountingOutbox out;
    server::Service service({}, out);
    fill(service, 200, 1.0);
    const server::PeerId watcher = 100000;
    service.peerConnected(watcher, watcher, 1.0);
    feed(service, watcher, net::Hello{net::kProtocolVersion, "1.20", "eu", "Watcher"}, 1.0);
    const auto join = net::encode(net::JoinLobby{});
    double now = 2.0;
    for (auto _ : state) {
        service.peerMessage(watcher, net::kReliableChannel, join, now);
        now += 0.1;  // well inside the control rate
    }
}
BENCHMARK(BM_RoomListOfALobbyOf200Rooms);

BENCHMARK_MAIN();
