// How long a room made on one node of a cluster takes to reach the room list of a player on
// another: two nodes in this process with the shipped cluster timings, a Redis of its own
// (Debian's redis-server on a free port), a room created and left again each iteration. The
// time per iteration is the create-to-listed delay; "gone" is the leave-to-unlisted one. The
// other node reads the cluster when told of a change (and every 0.25 s besides), and a lobby's
// list goes out at most every 0.1 s, so the delay is spread up to that.
//
//   build/bench/bench_server_cluster_list

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/net/client.hpp"
#include "server/server.hpp"
#include "support/redis/redis_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<server::Server> node(std::uint16_t redisPort) {
    server::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.service.roomCreatesPerMinute = 1000;  // one player makes every room here
    server::ClusterOptions c;               // the shipped timings
    c.redis = {"127.0.0.1", redisPort};
    c.publicAddress = {"127.0.0.1", 0};
    o.cluster = c;
    return server::Server::create(o);
}

void BM_ClusterRoomListDelay(benchmark::State& state) {
    std::string error;
    auto redis = test::RedisProcess::start(error);
    if (!redis) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto a = node(redis->port()), b = node(redis->port());
    auto client = [](std::uint16_t port) {
        eng::net::ServiceSettings s;
        s.address = "127.0.0.1";
        s.port = port;
        s.embeddedServer = false;
        return std::make_unique<eng::net::Client>(s);
    };
    auto host = client(a->port()), watcher = client(b->port());
    auto pump = [&](auto done) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < end) {
            a->service(0);
            b->service(0);
            host->poll();
            watcher->poll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    };
    host->connectToRegion("eu", "1.20");
    watcher->connectToRegion("eu", "1.20");
    pump([&] { return host->state() == eng::net::ClientState::ConnectedToMaster && watcher->joinLobby(); });
    auto listed = [&](const std::string& name) {
        for (auto& r : watcher->roomList())
            if (r.name == name) return true;
        return false;
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> jitter(0, 300);
    double gone = 0;
    int n = 0;
    for (auto _ : state) {
        const std::string name = "Delay " + std::to_string(n++);
        // At a random point of the other node's reading cycle, as players create rooms.
        const auto from = Clock::now() + std::chrono::milliseconds(jitter(rng));
        pump([&] { return Clock::now() >= from; });
        const auto t0 = Clock::now();
        host->createRoom(name);
        if (!pump([&] { return listed(name); })) {
            state.SkipWithError("the room never reached the other node's list");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        host->leaveRoom();
        const auto t1 = Clock::now();
        pump([&] { return !listed(name) && host->state() == eng::net::ClientState::ConnectedToMaster; });
        gone += std::chrono::duration<double>(Clock::now() - t1).count();
    }
    state.counters["gone_ms"] = n ? 1000 * gone / n : 0;
}
BENCHMARK(BM_ClusterRoomListDelay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
