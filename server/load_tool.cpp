// parkour-loadtest: simulated players through one server process, for the capacity figures.
//
//   parkour-loadtest --server build/server/parkour-server [--clients 1000] [--room-size 5]
//                    [--rate 20] [--seconds 20] [--threads 4] [--port 5599]
//   parkour-loadtest --port N            (a server already running on 127.0.0.1:N)
//
// Each client connects, joins its room (the first of every five creates it), then streams a
// 28-byte pose at --rate through its own view. A pose carries its send time, so the receiver
// measures the relay latency (send to receive, one process, one clock). Reported: the server's
// CPU share (from /proc when the tool started it), latency percentiles, bytes per second each
// player receives (ENet's UDP payload, headers and acknowledgements included; IP and UDP headers
// are 28 bytes more per datagram, also reported) and the share of poses delivered.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/net/host.hpp"
#include "platform/net/protocol.hpp"

namespace net = eng::net;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

struct Config {
    int clients = 1000, roomSize = 5, rate = 20, seconds = 20, threads = 4;
    std::uint16_t port = 5599;
    std::string serverPath;
};

enum class Phase { Connecting, Introduced, Joining, Streaming };

struct Sim {
    int index = 0;
    net::PeerHandle peer;
    Phase phase = Phase::Connecting;
    int actor = 0;
    double nextSend = 0, nextJoinTry = 0;
};

// Latencies in 10-microsecond buckets up to 1 s.
struct Histogram {
    std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(100001, 0);
    std::uint64_t count = 0;
    void add(std::int64_t micros) {
        const std::size_t b = std::size_t(std::clamp<std::int64_t>(micros / 10, 0, 100000));
        ++buckets[b];
        ++count;
    }
    double percentile(double p) const {
        const std::uint64_t want = std::uint64_t(p * double(count));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            seen += buckets[i];
            if (seen > want) return double(i) * 0.01;  // ms
        }
        return 1000.0;
    }
    void merge(const Histogram& o) {
        for (std::size_t i = 0; i < buckets.size(); ++i)
            buckets[i] += o.buckets[i];
        count += o.count;
    }
};

struct Worker {
    std::unique_ptr<net::Host> host;
    std::vector<Sim> sims;
    std::vector<int> bySlot;  // the sim on each of the host's slots
    Histogram latency;
    std::atomic<int> streaming{0};
    std::uint64_t posesReceived = 0;
    std::uint64_t bytesAtStart = 0, packetsAtStart = 0, posesAtStart = 0;
    bool measuring = false;
};

void sendTo(net::Host& host, net::PeerHandle peer, const net::Message& m, bool reliable) {
    auto bytes = net::encode(m);
    host.send(peer, reliable ? net::kReliableChannel : net::kStreamChannel, bytes, reliable);
}

std::string roomName(const Config& c, int index) {
    return "load-" + std::to_string(index / c.roomSize);
}

void runWorker(const Config& cfg, Worker& w, const std::atomic<bool>& stop,
               const std::atomic<bool>& measure) {
    net::HostEvent ev;
    std::mt19937 rng(std::uint32_t(w.sims.empty() ? 0 : w.sims[0].index));
    std::uniform_real_distribution<double> phase(0, 1.0 / cfg.rate);
    const double start = double(nowMicros()) * 1e-6;
    while (!stop.load()) {
        if (measure.load() && !w.measuring) {
            w.measuring = true;
            w.bytesAtStart = w.host->traffic().receivedBytes;
            w.packetsAtStart = w.host->traffic().receivedPackets;
            w.posesAtStart = w.posesReceived;
            w.latency = Histogram{};
        }
        while (w.host->service(ev, 1)) {
            Sim* sim = ev.peer.slot < w.bySlot.size() && w.bySlot[ev.peer.slot] >= 0
                           ? &w.sims[std::size_t(w.bySlot[ev.peer.slot])]
                           : nullptr;
            if (sim && sim->peer != ev.peer) sim = nullptr;
            if (ev.type == net::HostEvent::Type::Connect && sim) {
                sendTo(*w.host, ev.peer,
                       net::Hello{net::kProtocolVersion, "load", "eu", "Sim " + std::to_string(sim->index)},
                       true);
            } else if (ev.type == net::HostEvent::Type::Receive) {
                auto msg = net::decode(ev.bytes(), net::Direction::ToClient);
                if (!msg || !sim) continue;
                const double now = double(nowMicros()) * 1e-6;
                if (std::holds_alternative<net::Welcome>(*msg)) {
                    sim->phase = Phase::Introduced;
                    sim->nextJoinTry = now + (sim->index % cfg.roomSize == 0 ? 0 : 0.2);
                } else if (auto* j = std::get_if<net::Joined>(&*msg)) {
                    sim->actor = j->actor;
                    sim->phase = Phase::Streaming;
                    sim->nextSend = now + phase(rng);
                    ++w.streaming;
                } else if (std::holds_alternative<net::JoinFailed>(*msg)) {
                    sim->phase = Phase::Introduced;  // the room's creator is not there yet: try again
                    sim->nextJoinTry = now + 0.1;
                } else if (auto* s = std::get_if<net::Stream>(&*msg)) {
                    for (auto& e : s->entries) {
                        if (e.data.size() < 8) continue;
                        std::int64_t sent;
                        std::memcpy(&sent, e.data.data(), 8);
                        w.latency.add(nowMicros() - sent);
                        ++w.posesReceived;
                    }
                }
            } else if (ev.type == net::HostEvent::Type::Disconnect && sim) {
                std::fprintf(stderr, "sim %d disconnected (reason %u)\n", sim->index, ev.data);
                sim->peer = {};
            }
        }
        const double now = double(nowMicros()) * 1e-6;
        for (auto& s : w.sims) {
            if (!s.peer) continue;
            if (s.phase == Phase::Introduced && now >= s.nextJoinTry) {
                s.phase = Phase::Joining;
                if (s.index % cfg.roomSize == 0)
                    sendTo(
                        *w.host, s.peer,
                        net::CreateRoom{
                            roomName(cfg, s.index), std::uint8_t(cfg.roomSize), true, true, {}, {}, {}, {}},
                        true);
                else
                    sendTo(*w.host, s.peer, net::JoinRoom{roomName(cfg, s.index), {}, {}}, true);
            } else if (s.phase == Phase::Streaming && now >= s.nextSend) {
                s.nextSend += 1.0 / cfg.rate;
                if (s.nextSend < now) s.nextSend = now + 1.0 / cfg.rate;
                net::Bytes pose(28, 0);
                const std::int64_t t = nowMicros();
                std::memcpy(pose.data(), &t, 8);
                sendTo(*w.host, s.peer, net::Stream{0, {{s.actor * net::kViewsPerActor + 1, pose}}}, false);
            }
        }
        w.host->flush();
        (void)start;
    }
}

double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    const auto close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(content.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    Config cfg;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--clients")
            cfg.clients = std::atoi(v);
        else if (a == "--room-size")
            cfg.roomSize = std::max(1, std::atoi(v));
        else if (a == "--rate")
            cfg.rate = std::max(1, std::atoi(v));
        else if (a == "--seconds")
            cfg.seconds = std::max(1, std::atoi(v));
        else if (a == "--threads")
            cfg.threads = std::max(1, std::atoi(v));
        else if (a == "--port")
            cfg.port = std::uint16_t(std::atoi(v));
        else if (a == "--server")
            cfg.serverPath = v;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    pid_t serverPid = 0;
    if (!cfg.serverPath.empty()) {
        serverPid = fork();
        if (serverPid == 0) {
            const std::string port = std::to_string(cfg.port);
            // Every simulated player comes from this machine's one address.
            const std::string everyone = std::to_string(cfg.clients + 16);
            execl(cfg.serverPath.c_str(), cfg.serverPath.c_str(), "--port", port.c_str(), "--bind",
                  "127.0.0.1", "--peers-per-address", everyone.c_str(), "--connects-per-address",
                  everyone.c_str(), static_cast<char*>(nullptr));
            std::perror("exec");
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    std::vector<std::unique_ptr<Worker>> workers;
    const int perThread = (cfg.clients + cfg.threads - 1) / cfg.threads;
    for (int t = 0; t < cfg.threads; ++t) {
        auto w = std::make_unique<Worker>();
        const int first = t * perThread, last = std::min(cfg.clients, first + perThread);
        if (first >= last) break;
        net::HostOptions options;
        options.peerSlots = std::size_t(last - first);
        std::string error;
        w->host = net::Host::open(options, &error);
        if (!w->host) {
            std::fprintf(stderr, "parkour-loadtest: %s\n", error.c_str());
            return 1;
        }
        w->sims.resize(std::size_t(last - first));
        w->bySlot.assign(w->sims.size(), -1);
        for (int i = first; i < last; ++i) {
            Sim& s = w->sims[std::size_t(i - first)];
            s.index = i;
            s.peer = w->host->connect("127.0.0.1", cfg.port, net::kProtocolVersion, &error);
            if (!s.peer) {
                std::fprintf(stderr, "parkour-loadtest: %s\n", error.c_str());
                return 1;
            }
            w->bySlot[s.peer.slot] = i - first;
            w->host->setTimeout(s.peer, 10000, 20000);
        }
        workers.push_back(std::move(w));
    }
    std::atomic<bool> stop{false}, measure{false};
    std::vector<std::thread> threads;
    for (auto& w : workers)
        threads.emplace_back([&, wp = w.get()] { runWorker(cfg, *wp, stop, measure); });

    // Everyone in a room first (or give up waiting after 30 s and measure what there is).
    const auto setupEnd = Clock::now() + std::chrono::seconds(30);
    auto streaming = [&] {
        int n = 0;
        for (auto& w : workers)
            n += w->streaming.load();
        return n;
    };
    while (streaming() < cfg.clients && Clock::now() < setupEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int inRooms = streaming();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let every stream reach its rate

    const double cpuStart = serverPid ? processCpuSeconds(serverPid) : 0;
    const auto t0 = Clock::now();
    measure = true;
    std::this_thread::sleep_for(std::chrono::seconds(cfg.seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = serverPid ? processCpuSeconds(serverPid) - cpuStart : 0;
    stop = true;
    for (auto& t : threads)
        t.join();

    Histogram all;
    std::uint64_t bytes = 0, packets = 0, poses = 0;
    for (auto& w : workers) {
        all.merge(w->latency);
        bytes += w->host->traffic().receivedBytes - w->bytesAtStart;
        packets += w->host->traffic().receivedPackets - w->packetsAtStart;
        poses += w->posesReceived - w->posesAtStart;
    }
    const double perPlayerBytes = double(bytes) / elapsed / inRooms;
    const double perPlayerPackets = double(packets) / elapsed / inRooms;
    const double expectedPoses = double(inRooms) * (cfg.roomSize - 1) * cfg.rate * elapsed;
    std::printf("clients in rooms      %d of %d (%d rooms of %d), %d poses/s each, %.1f s measured\n",
                inRooms, cfg.clients, (cfg.clients + cfg.roomSize - 1) / cfg.roomSize, cfg.roomSize, cfg.rate,
                elapsed);
    if (serverPid) std::printf("server CPU            %.1f %% of one core\n", 100.0 * cpu / elapsed);
    std::printf("relay latency         p50 %.2f ms  p99 %.2f ms  p99.9 %.2f ms  (%llu samples)\n",
                all.percentile(0.5), all.percentile(0.99), all.percentile(0.999),
                static_cast<unsigned long long>(all.count));
    std::printf("down per player       %.0f B/s ENet payload, %.1f datagrams/s (+%.0f B/s IP/UDP headers)\n",
                perPlayerBytes, perPlayerPackets, perPlayerPackets * 28);
    std::printf("poses delivered       %.2f %%\n", 100.0 * double(poses) / std::max(1.0, expectedPoses));

    workers.clear();
    if (serverPid) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
    return inRooms == cfg.clients ? 0 : 1;
}
