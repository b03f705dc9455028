// The cost of a room's password on the server's one thread: storing it when the room is made,
// and a join's check (opening the seal, then the hash's verification).

#include <benchmark/benchmark.h>

#include "platform/net/password_hash.hpp"
#include "platform/net/session_keys.hpp"

namespace net = eng::net;

static void BM_StoreARoomPassword(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(net::PasswordHash::make("hunter2"));
    state.SetLabel("Argon2id, as kept");
}
BENCHMARK(BM_StoreARoomPassword)->Unit(benchmark::kMillisecond);

static void BM_CheckAJoinPassword(benchmark::State& state) {
    const net::KeyPair client, server;
    const auto atClient = net::SessionKeys::forClient(client, server.publicKey());
    const auto atServer = net::SessionKeys::forServer(server, client.publicKey());
    const auto stored = net::PasswordHash::make("hunter2");
    const auto sealed = atClient->seal("hunter3");
    for (auto _ : state) {
        const auto text = atServer->open(sealed);
        benchmark::DoNotOptimize(stored->matches(*text));
    }
}
BENCHMARK(BM_CheckAJoinPassword)->Unit(benchmark::kMillisecond);

static void BM_AgreeSessionKeys(benchmark::State& state) {
    const net::KeyPair client, server;
    for (auto _ : state)
        benchmark::DoNotOptimize(net::SessionKeys::forServer(server, client.publicKey()));
}
BENCHMARK(BM_AgreeSessionKeys)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
