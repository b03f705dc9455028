// How long a room made on one node of a cluster takes to reach the room list of a player on
// another: two nodes in this process with the shipped cluster timings, a Redis of its own
// (Debian's redis-server on a free port), a room created and left again each iteration. The
// time per iteration is the create-to-listed delay; "gone" is the leave-to-unlisted one. The
// other node reads the cluster when told of a change (and every 0.25 s besides), and a lobby's
// list goes out at most every 0.1 s, so the delay is spread up to that.
//
//   build/bench/bench_server_cluster_list

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/net/client.hpp"
#include "server/server.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::uint16_t freeTcpPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool answers(std::uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

struct Redis {
    pid_t pid = -1;
    std::uint16_t port = freeTcpPort();
    std::string dir = "/tmp/parkour-bench-redis-" + std::to_string(getpid());
    bool start() {
        if (access("/usr/bin/redis-server", X_OK) != 0) return false;
        std::filesystem::create_directories(dir);
        const std::string p = std::to_string(port);
        pid = fork();
        if (pid == 0) {
            execl("/usr/bin/redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1",
                  "--dir", dir.c_str(), "--save", "", "--appendonly", "no", "--logfile", "redis.log",
                  nullptr);
            _exit(127);
        }
        for (int i = 0; i < 250 && pid > 0; ++i) {
            if (answers(port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    ~Redis() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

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
    Redis redis;
    if (!redis.start()) {
        state.SkipWithError("redis-server is missing or did not start (scripts/bootstrap installs it)");
        return;
    }
    auto a = node(redis.port), b = node(redis.port);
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
