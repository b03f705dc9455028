// The wire codec on the messages the relay handles most: a pose stream and a buffered call.

#include <benchmark/benchmark.h>

#include "platform/net/protocol.hpp"

namespace net = eng::net;

// Times encoding of one message and decoding of three, including a 200-entry room list. Inputs are
// built before each timed loop, so only the codec call is measured, and DoNotOptimize keeps its
// unused result from being optimised away.
static void BM_EncodePoseStream(benchmark::State& state) {
    const net::Message m = net::Stream{3, {{3001, net::Bytes(28, 1)}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(net::encode(m));
}
BENCHMARK(BM_EncodePoseStream);

static void BM_DecodePoseStream(benchmark::State& state) {
    const auto bytes = net::encode(net::Stream{3, {{3001, net::Bytes(28, 1)}}});
    for (auto _ : state)
        benchmark::DoNotOptimize(net::decode(bytes, net::Direction::ToServer));
    // Total bytes decoded, from which the library reports throughput beside the time per call.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodePoseStream);

static void BM_DecodeBufferedCall(benchmark::State& state) {
    const auto bytes = net::encode(net::Rpc{3, 3001, "SendSkin", {2}, net::RpcTarget::All, true});
    for (auto _ : state)
        benchmark::DoNotOptimize(net::decode(bytes, net::Direction::ToServer));
}
BENCHMARK(BM_DecodeBufferedCall);

static void BM_DecodeRoomListOf200(benchmark::State& state) {
    net::RoomList list;
    // Names take 8 to 10 characters and the last flag is set in 67 of the 200 rooms, so entries
    // are not identical.
    for (int i = 0; i < 200; ++i)
        list.rooms.push_back(
            {"Zaprun#" + std::to_string(i), 3, 5, true, true, i % 3 == 0, {{"Map", "Roofs"}}});
    // Decoded below as ToClient, unlike the stream and the call, which are decoded as ToServer.
    const auto bytes = net::encode(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(net::decode(bytes, net::Direction::ToClient));
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRoomListOf200);
BENCHMARK_MAIN();
