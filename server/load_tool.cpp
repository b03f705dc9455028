// parkour-loadtest: simulated players through one server process, for the capacity figures.
//
//   parkour-loadtest --server build/server/parkour-server --server-cpu 3 [--clients 1000]
//                    [--room-size 5] [--rate 20] [--seconds 20] [--ramp-seconds 0] [--threads 4]
//   parkour-loadtest --port N [--host A] (a server already running on A:N, 127.0.0.1 by default)
//   parkour-loadtest --server build/server/parkour-server --nodes 3 --redis 127.0.0.1:6379
//                                        (a cluster of three; each room's players on one node)
//                    [--redirects]       (each player on a random node, sent on to its room's)
//   parkour-loadtest --help
//
// Each client connects (spread over --ramp-seconds), joins its room (the first of each room
// creates it), then streams a 28-byte pose at --rate through its own view. A pose carries its
// send time, so the receiver measures the relay latency (send to receive, one process, one
// clock); like the game's client, a player moves its sending when the server asks it to
// (Pace), so a room's poses reach the server together. Delivery is counted against each room's real members:
// every pose sent is owed to the others then in its room. Reported: clients asked, connected and in rooms,
// the server's CPU (from /proc when the tool started it), latency percentiles, delivery, and bytes a second
// per player down and up, the transport's payload and with IP and UDP headers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/net/host.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/send_cadence.hpp"
#include "server/load_options.hpp"

namespace net = eng::net;
using server::LoadOptions;

namespace {

using Clock = std::chrono::steady_clock;

// Each datagram also carries an IPv4 header (20 bytes) and a UDP header (8).
constexpr double kIpUdpHeaderBytes = 28;

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// How long after a node's kill its players are taken to have moved to the others.
constexpr std::int64_t kSettleMicros = 4'000'000;

enum class Phase { Waiting, Connecting, Introduced, Joining, Streaming, Gone };

// Players a client socket: a server sharing its port over several transport hosts has the
// system deal them by source address and port, so a player is best its own socket, and a few
// dozen a socket keeps the deal even.
constexpr int kClientsPerSocket = 25;

struct Sim {
    int index = 0, room = 0;
    int node = 0;  // the node it is connected to (or connecting to)
    std::size_t socket = 0;
    net::PeerHandle peer;
    Phase phase = Phase::Waiting;
    int actor = 0;
    bool redirected = false;  // its request was sent on to another node, where it is now
    bool rejoining = false;   // its node was killed: on its way into its room on another node
    double connectAt = 0, nextJoinTry = 0;
    net::SendCadence cadence;  // its poses, at a random phase at first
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

// What every worker sees: the room members streaming now, and the progress counts.
struct Shared {
    explicit Shared(int rooms) : members(std::size_t(rooms)) {}
    std::vector<std::atomic<int>> members;
    std::atomic<int> connected{0}, streaming{0}, gone{0};
    std::atomic<bool> stop{false}, measure{false}, nodeKilled{false};
    // The killed node's players, sent to the other nodes: how many, how many are back in a
    // room, and when the last one got there (microseconds, as nowMicros).
    std::atomic<int> rejoining{0}, rejoined{0};
    std::atomic<std::int64_t> lastRejoinAt{0};
};

struct Worker {
    std::vector<std::unique_ptr<net::Host>> sockets;
    std::vector<net::Host*> raw;  // the same, to wait on
    std::vector<Sim> sims;
    std::vector<std::vector<int>> bySlot;  // per socket, the sim on each of its slots
    Histogram latency, afterKill;          // afterKill: from the node's kill on
    Histogram settled;                     // from 4 s after the kill on, its players moved
    std::int64_t killSeenAt = 0;
    bool killSeen = false;
    std::uint64_t posesReceived = 0, posesOwed = 0;  // while measuring
    net::Host::Traffic atStart, total;
    bool measuring = false;
    std::map<std::string, int> lost;  // sims gone, by the reason given
    // Requests sent on to another node: followed there, and those that did not get there (the
    // node did not answer, or the request was sent on a second time).
    std::uint64_t redirectsFollowed = 0, redirectsFailed = 0;
};

net::Host::Traffic trafficOf(const Worker& w) {
    net::Host::Traffic sum;
    for (auto& h : w.sockets) {
        const auto t = h->traffic();
        sum.sentBytes += t.sentBytes;
        sum.receivedBytes += t.receivedBytes;
        sum.sentPackets += t.sentPackets;
        sum.receivedPackets += t.receivedPackets;
    }
    return sum;
}

void sendTo(net::Host& host, net::PeerHandle peer, const net::Message& m, bool reliable) {
    auto bytes = net::encode(m);
    host.send(peer, reliable ? net::kReliableChannel : net::kStreamChannel, bytes, reliable);
}

std::string roomName(int room) {
    return "load-" + std::to_string(room);
}

std::string reasonName(const Sim& s, std::uint32_t code) {
    const char* when = s.phase == Phase::Connecting  ? "connecting"
                       : s.phase == Phase::Streaming ? "in a room"
                                                     : "joining";
    const std::string reason =
        code ? std::string(net::errorName(net::ErrorCode(std::min<std::uint32_t>(code, 255)))) : "timed out";
    return reason + " while " + when;
}

void received(Worker& w, const net::Stream& stream) {
    for (auto& e : stream.entries) {
        if (e.data.size() < 8) continue;
        std::int64_t sent;
        std::memcpy(&sent, e.data.data(), 8);
        w.latency.add(nowMicros() - sent);
        if (w.killSeen) w.afterKill.add(nowMicros() - sent);
        if (w.killSeen && nowMicros() - w.killSeenAt >= kSettleMicros) w.settled.add(nowMicros() - sent);
        ++w.posesReceived;
    }
}

void runWorker(const LoadOptions& cfg, Worker& w, Shared& shared, double start) {
    net::HostEvent ev;
    std::mt19937 rng(std::uint32_t(w.sims.empty() ? 0 : w.sims[0].index));
    std::uniform_real_distribution<double> phase(0, 1.0 / cfg.rate);
    auto leave = [&](Sim& s, const std::string& why) {
        if (s.phase == Phase::Streaming) {
            --shared.members[std::size_t(s.room)];
            --shared.streaming;
        }
        s.phase = Phase::Gone;
        s.peer = {};
        ++w.lost[why];
        ++shared.gone;
    };
    // Once the last node is killed, nobody goes there any more.
    auto pickNode = [&](const Sim& s) {
        const int live = shared.nodeKilled.load() ? cfg.nodes - 1 : cfg.nodes;
        return cfg.redirects ? std::uniform_int_distribution<int>(0, live - 1)(rng) : s.room % live;
    };
    auto connectTo = [&](Sim& s, int node) {
        std::string error;
        net::Host& host = *w.sockets[s.socket];
        s.node = node;
        s.peer = host.connect(cfg.host, std::uint16_t(cfg.port + node), net::kProtocolVersion, &error);
        if (!s.peer) return leave(s, "could not connect: " + error);
        s.phase = Phase::Connecting;
        w.bySlot[s.socket][s.peer.slot] = int(&s - w.sims.data());
        host.setTimeout(s.peer, 10000, 20000);
    };
    while (!shared.stop.load()) {
        if (shared.nodeKilled.load() && !w.killSeen) {
            w.killSeen = true;
            w.killSeenAt = nowMicros();
            // The killed node's players lose their room at once (nothing is owed to them from
            // then on) and, as the game's client does when its node goes silent, connect to
            // another node and make or join their room again there, over the next second.
            const double sinceStart = double(nowMicros()) * 1e-6 - start;
            std::uniform_real_distribution<double> within(0, 1.0);
            for (auto& s : w.sims)
                if (s.node == cfg.nodes - 1 && s.phase != Phase::Gone && s.phase != Phase::Waiting) {
                    if (s.phase != Phase::Connecting) --shared.connected;
                    if (s.phase == Phase::Streaming) {
                        --shared.members[std::size_t(s.room)];
                        --shared.streaming;
                    }
                    w.sockets[s.socket]->reset(s.peer);
                    w.bySlot[s.socket][s.peer.slot] = -1;
                    s.peer = {};
                    s.phase = Phase::Waiting;
                    s.redirected = false;
                    s.rejoining = true;
                    s.connectAt = sinceStart + within(rng);
                    ++shared.rejoining;
                }
        }
        if (shared.measure.load() && !w.measuring) {
            w.measuring = true;
            w.atStart = trafficOf(w);
            w.posesReceived = w.posesOwed = 0;
            w.latency = Histogram{};
        }
        // Up to a millisecond for anything to arrive on any socket, then everything that did.
        net::Host::waitForAny(w.raw, 1);
        for (std::size_t k = 0; k < w.sockets.size(); ++k) {
            net::Host& host = *w.sockets[k];
            const auto& bySlot = w.bySlot[k];
            while (host.service(ev, 0)) {
                Sim* sim = ev.peer.slot < bySlot.size() && bySlot[ev.peer.slot] >= 0
                               ? &w.sims[std::size_t(bySlot[ev.peer.slot])]
                               : nullptr;
                if (sim && sim->peer != ev.peer) sim = nullptr;
                if (!sim) continue;
                if (ev.type == net::HostEvent::Type::Connect) {
                    ++shared.connected;
                    sendTo(
                        host, ev.peer,
                        net::Hello{net::kProtocolVersion, "load", "eu", "Sim " + std::to_string(sim->index)},
                        true);
                } else if (ev.type == net::HostEvent::Type::Receive) {
                    auto msg = net::decode(ev.bytes(), net::Direction::ToClient);
                    if (!msg) continue;
                    const double now = double(nowMicros()) * 1e-6;
                    if (std::holds_alternative<net::Welcome>(*msg)) {
                        sim->phase = Phase::Introduced;
                        sim->nextJoinTry =
                            now + (sim->redirected || sim->index % cfg.roomSize == 0 ? 0 : 0.2);
                    } else if (auto* r = std::get_if<net::Redirect>(&*msg)) {
                        const int node = r->port - int(cfg.port);
                        if (sim->redirected || node < 0 || node >= cfg.nodes) {
                            ++w.redirectsFailed;
                            sim->phase = Phase::Introduced;  // asked again where it is
                            sim->nextJoinTry = now + 0.1;
                            continue;
                        }
                        ++w.redirectsFollowed;
                        --shared.connected;
                        host.disconnectNow(ev.peer, 0);
                        w.bySlot[k][ev.peer.slot] = -1;
                        sim->redirected = true;
                        connectTo(*sim, node);
                    } else if (auto* j = std::get_if<net::Joined>(&*msg)) {
                        sim->actor = j->actor;
                        sim->phase = Phase::Streaming;
                        if (std::exchange(sim->rejoining, false)) {
                            ++shared.rejoined;
                            shared.lastRejoinAt = nowMicros();
                        }
                        sim->cadence.startAt(now + phase(rng));
                        ++shared.members[std::size_t(sim->room)];
                        ++shared.streaming;
                    } else if (std::holds_alternative<net::JoinFailed>(*msg)) {
                        sim->phase = Phase::Introduced;  // the room's creator is not there yet: try again
                        sim->nextJoinTry = now + 0.1;
                    } else if (auto* pace = std::get_if<net::Pace>(&*msg)) {
                        sim->cadence.shift(pace->shiftMicros * 1e-6);  // as the game's client does
                    } else if (auto* st = std::get_if<net::Stream>(&*msg)) {
                        received(w, *st);
                    } else if (auto* batch = std::get_if<net::StreamBatch>(&*msg)) {
                        for (auto& one : batch->streams)
                            received(w, one);
                    }
                } else if (ev.type == net::HostEvent::Type::Disconnect) {
                    if (sim->phase == Phase::Connecting && ev.data == 0) {
                        if (sim->redirected) ++w.redirectsFailed;
                        leave(*sim, sim->redirected ? "no answer from the node it was sent to"
                                                    : "no answer while connecting");
                    } else {
                        if (sim->phase != Phase::Connecting && sim->phase != Phase::Waiting)
                            --shared.connected;
                        leave(*sim, reasonName(*sim, ev.data));
                    }
                }
            }
        }
        const double now = double(nowMicros()) * 1e-6;
        for (auto& s : w.sims) {
            if (s.phase == Phase::Waiting && now - start >= s.connectAt) {
                // Straight to the room's node (as the service would send them there), or to
                // any node, as a load balancer deals them, and sent on from there.
                connectTo(s, pickNode(s));
            } else if (s.phase == Phase::Introduced && now >= s.nextJoinTry) {
                s.phase = Phase::Joining;
                if (s.index % cfg.roomSize == 0) {
                    net::CreateRoom create{
                        roomName(s.room), std::uint8_t(cfg.roomSize), true, true, {}, {}, {}, {}};
                    create.placed = s.redirected;
                    sendTo(*w.sockets[s.socket], s.peer, create, true);
                } else
                    sendTo(*w.sockets[s.socket], s.peer, net::JoinRoom{roomName(s.room), {}, {}}, true);
            } else if (s.phase == Phase::Streaming && s.cadence.due(now, 1.0 / cfg.rate)) {
                net::Bytes pose(28, 0);
                const std::int64_t t = nowMicros();
                std::memcpy(pose.data(), &t, 8);
                sendTo(*w.sockets[s.socket], s.peer,
                       net::Stream{0, {{s.actor * net::kViewsPerActor + 1, pose}}}, false);
                // Owed to everyone else in the room now.
                if (w.measuring)
                    w.posesOwed += std::uint64_t(std::max(0, shared.members[std::size_t(s.room)] - 1));
            }
        }
        for (auto& host : w.sockets)
            host->flush();
    }
    w.total = trafficOf(w);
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

pid_t startServer(const LoadOptions& cfg, int node) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (cfg.serverCpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cfg.serverCpu + node, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("parkour-loadtest: pinning the server");
    }
    const std::string port = std::to_string(cfg.port + node);
    // Every simulated player comes from this machine's one address.
    const std::string everyone = std::to_string(cfg.clients + 16);
    const std::string self = cfg.host + ":" + port;
    std::vector<const char*> argv = {cfg.serverPath.c_str(), "--port",
                                     port.c_str(),           "--bind",
                                     cfg.host.c_str(),       "--peers-per-address",
                                     everyone.c_str(),       "--connects-per-address",
                                     everyone.c_str()};
    if (!cfg.redis.empty())
        for (const char* a : {"--redis", cfg.redis.c_str(), "--public-address", self.c_str()})
            argv.push_back(a);
    argv.push_back(nullptr);
    execv(cfg.serverPath.c_str(), const_cast<char* const*>(argv.data()));
    std::perror("exec");
    _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto parsed = server::parseLoadOptions(args, error);
    if (!parsed) {
        std::fprintf(stderr, "parkour-loadtest: %s\n", error.c_str());
        return 2;
    }
    const LoadOptions cfg = *parsed;
    if (cfg.help) {
        std::fputs(server::loadOptionsHelp().data(), stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<pid_t> serverPids;
    if (!cfg.serverPath.empty())
        for (int n = 0; n < cfg.nodes; ++n)
            serverPids.push_back(startServer(cfg, n));
    const pid_t serverPid = serverPids.empty() ? 0 : serverPids.front();
    if (serverPid) std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const int rooms = (cfg.clients + cfg.roomSize - 1) / cfg.roomSize;
    Shared shared(rooms);
    std::vector<std::unique_ptr<Worker>> workers;
    const int perThread = (cfg.clients + cfg.threads - 1) / cfg.threads;
    for (int t = 0; t < cfg.threads; ++t) {
        auto w = std::make_unique<Worker>();
        const int first = t * perThread, last = std::min(cfg.clients, first + perThread);
        if (first >= last) break;
        const int sockets = (last - first + kClientsPerSocket - 1) / kClientsPerSocket;
        for (int k = 0; k < sockets; ++k) {
            net::HostOptions options;
            options.peerSlots = kClientsPerSocket;
            w->sockets.push_back(net::Host::open(options, &error));
            if (!w->sockets.back()) {
                std::fprintf(stderr, "parkour-loadtest: %s\n", error.c_str());
                return 1;
            }
            w->raw.push_back(w->sockets.back().get());
            w->bySlot.emplace_back(std::size_t(kClientsPerSocket), -1);
        }
        w->sims.resize(std::size_t(last - first));
        for (int i = first; i < last; ++i) {
            Sim& s = w->sims[std::size_t(i - first)];
            s.index = i;
            s.room = i / cfg.roomSize;
            s.socket = std::size_t((i - first) / kClientsPerSocket);
            s.connectAt = cfg.rampSeconds * double(i) / double(cfg.clients);
        }
        workers.push_back(std::move(w));
    }
    const double start = double(nowMicros()) * 1e-6;
    std::vector<std::thread> threads;
    for (auto& w : workers)
        threads.emplace_back([&, wp = w.get()] { runWorker(cfg, *wp, shared, start); });

    // Everyone in a room first (or, once the ramp is over, give up waiting after 30 s and
    // measure what there is).
    const auto setupEnd = Clock::now() + std::chrono::milliseconds(int((cfg.rampSeconds + 30) * 1000));
    while (shared.streaming.load() + shared.gone.load() < cfg.clients && Clock::now() < setupEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int connected = shared.connected.load(), inRooms = shared.streaming.load();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let every stream reach its rate

    std::vector<double> cpuStart;
    for (pid_t pid : serverPids)
        cpuStart.push_back(processCpuSeconds(pid));
    const auto t0 = Clock::now();
    shared.measure = true;
    std::int64_t killedAt = 0;
    if (cfg.killNodeAfter > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(cfg.killNodeAfter));
        kill(serverPids.back(), SIGKILL);
        killedAt = nowMicros();
        shared.nodeKilled = true;
        std::this_thread::sleep_for(std::chrono::seconds(cfg.seconds - cfg.killNodeAfter));
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(cfg.seconds));
    }
    shared.stop = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    std::vector<double> cpu;
    for (std::size_t n = 0; n < serverPids.size(); ++n)
        cpu.push_back(processCpuSeconds(serverPids[n]) - cpuStart[n]);

    Histogram all, afterKill, settled;
    double down = 0, downPackets = 0, up = 0, upPackets = 0;
    std::uint64_t received = 0, owed = 0;
    std::map<std::string, int> lost;
    std::uint64_t followed = 0, failed = 0;
    for (auto& w : workers) {
        followed += w->redirectsFollowed;
        failed += w->redirectsFailed;
        all.merge(w->latency);
        afterKill.merge(w->afterKill);
        settled.merge(w->settled);
        const auto& t = w->total;
        down += double(t.receivedBytes - w->atStart.receivedBytes);
        downPackets += double(t.receivedPackets - w->atStart.receivedPackets);
        up += double(t.sentBytes - w->atStart.sentBytes);
        upPackets += double(t.sentPackets - w->atStart.sentPackets);
        received += w->posesReceived;
        owed += w->posesOwed;
        for (auto& [why, n] : w->lost)
            lost[why] += n;
    }
    const double players = std::max(1, inRooms) * elapsed;
    std::printf("clients               %d asked, %d connected, %d in rooms (rooms of %d), %d poses/s each\n",
                cfg.clients, connected, inRooms, cfg.roomSize, cfg.rate);
    for (auto& [why, n] : lost)
        std::printf("  lost                %d: %s\n", n, why.c_str());
    if (cfg.redirects)
        std::printf("redirects             %llu followed, %llu failed (players on a random node of %d)\n",
                    static_cast<unsigned long long>(followed), static_cast<unsigned long long>(failed),
                    cfg.nodes);
    std::printf("measured              %.1f s%s\n", elapsed, cfg.rampSeconds > 0 ? " after the ramp" : "");
    for (std::size_t n = 0; n < cpu.size(); ++n)
        std::printf("server CPU%s        %.1f %% of one core%s\n",
                    cpu.size() > 1 ? (" " + std::to_string(n + 1)).c_str() : "  ", 100.0 * cpu[n] / elapsed,
                    cfg.serverCpu >= 0
                        ? (" (pinned to core " + std::to_string(cfg.serverCpu + int(n)) + ")").c_str()
                        : "");
    std::printf("relay latency         p50 %.2f ms  p99 %.2f ms  p99.9 %.2f ms  (%llu samples)\n",
                all.percentile(0.5), all.percentile(0.99), all.percentile(0.999),
                static_cast<unsigned long long>(all.count));
    if (cfg.killNodeAfter > 0)
        std::printf(
            "after node %d killed  p50 %.2f ms  p99 %.2f ms  p99.9 %.2f ms  (%llu samples, %d s, on the "
            "other "
            "nodes, theirs and the moved)\n",
            cfg.nodes, afterKill.percentile(0.5), afterKill.percentile(0.99), afterKill.percentile(0.999),
            static_cast<unsigned long long>(afterKill.count), cfg.seconds - cfg.killNodeAfter);
    if (cfg.killNodeAfter > 0 && settled.count > 0)
        std::printf(
            "from 4 s after it     p50 %.2f ms  p99 %.2f ms  p99.9 %.2f ms  (%llu samples, its players "
            "moved)\n",
            settled.percentile(0.5), settled.percentile(0.99), settled.percentile(0.999),
            static_cast<unsigned long long>(settled.count));
    if (cfg.killNodeAfter > 0)
        std::printf(
            "its players           %d back in rooms on the others (of %d), the last %.2f s after the kill "
            "(they reconnect over 1 s)\n",
            shared.rejoined.load(), shared.rejoining.load(),
            shared.rejoined.load() ? double(shared.lastRejoinAt.load() - killedAt) * 1e-6 : 0.0);
    std::printf("poses delivered       %.2f %% (%llu of %llu owed to the rooms' members)\n",
                100.0 * double(received) / double(std::max<std::uint64_t>(1, owed)),
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(owed));
    std::printf("down per player       %.0f B/s payload, %.0f B/s with IP/UDP headers, %.1f datagrams/s\n",
                down / players, (down + downPackets * kIpUdpHeaderBytes) / players, downPackets / players);
    std::printf("up per player         %.0f B/s payload, %.0f B/s with IP/UDP headers, %.1f datagrams/s\n",
                up / players, (up + upPackets * kIpUdpHeaderBytes) / players, upPackets / players);

    workers.clear();
    for (pid_t pid : serverPids) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return inRooms == cfg.clients ? 0 : 1;
}
