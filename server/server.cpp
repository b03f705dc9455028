#include "server/server.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/net/host.hpp"

namespace server {
namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

using eng::net::HostEvent;
using eng::net::PeerHandle;

// More hosts than this on one port means more players than one server process should hold.
constexpr std::size_t kMaxHosts = 8;

// Slots beyond the seats, so a newcomer to a full server is told why it is refused (and
// handshakes and goodbyes under way have room), and how the slots go over the hosts: the
// system deals addresses to hosts at random, so each gets a quarter more than its share.
struct SlotPlan {
    std::size_t hosts = 1, slotsPerHost = 0;
};
std::optional<SlotPlan> planSlots(std::size_t seats, std::size_t perHost) {
    perHost = std::clamp<std::size_t>(perHost, 1, kTransportPeersPerHost);
    const std::size_t slots = seats + std::max<std::size_t>(64, seats / 16);
    if (slots <= perHost) return SlotPlan{1, slots};
    const std::size_t hosts = (slots * 5 / 4 + perHost - 1) / perHost;
    if (hosts > kMaxHosts) return std::nullopt;
    return SlotPlan{hosts, std::min(perHost, (slots * 5 / 4 + hosts - 1) / hosts)};
}

}  // namespace

struct Server::Impl final : Outbox {
    struct Link {
        std::size_t host = 0;
        PeerHandle handle;
    };
    std::vector<std::unique_ptr<eng::net::Host>> hosts;
    std::unordered_map<PeerId, Link> peers;
    std::vector<std::vector<PeerId>> bySlot;  // per host, the service's id of the peer in each slot
    std::vector<std::size_t> refusedAt;
    PeerId nextPeer = 1;
    std::unique_ptr<RedisDirectory> directory;  // outlives the service, which reports to it
    std::unique_ptr<Service> core;
    double lastTick = 0, lastRelay = 0;

    ~Impl() override {
        // A node that stops tells its players at once, so they go to another node instead of
        // waiting for their connection to time out.
        for (auto& [id, link] : peers)
            hosts[link.host]->disconnectNow(link.handle, std::uint32_t(ErrorCode::ShuttingDown));
        core.reset();
    }

    // Per host, the peers of the send under way it holds (kept from send to send).
    struct HostShare {
        std::vector<PeerHandle> handles;
        std::vector<PeerId> ids;
    };
    std::vector<HostShare> shares;

    void send(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes,
              std::vector<PeerId>& refused) override {
        // Each host stores the message once for the peers it holds; a peer gone already is
        // skipped (the service hears of it from the transport).
        for (PeerId id : to) {
            auto it = peers.find(id);
            if (it == peers.end()) continue;
            shares[it->second.host].handles.push_back(it->second.handle);
            shares[it->second.host].ids.push_back(id);
        }
        for (std::size_t h = 0; h < hosts.size(); ++h) {
            auto& share = shares[h];
            if (share.handles.empty()) continue;
            refusedAt.clear();
            hosts[h]->send(share.handles, channel, bytes, channel == eng::net::kReliableChannel, &refusedAt);
            for (std::size_t i : refusedAt)
                refused.push_back(share.ids[i]);
            share.handles.clear();
            share.ids.clear();
        }
    }

    void disconnect(PeerId id, ErrorCode reason) override {
        auto it = peers.find(id);
        if (it == peers.end()) return;
        hosts[it->second.host]->disconnect(it->second.handle, std::uint32_t(reason));
        bySlot[it->second.host][it->second.handle.slot] = 0;
        peers.erase(it);
    }

    PeerId idOf(std::size_t h, PeerHandle p) const {
        return p.slot < bySlot[h].size() ? bySlot[h][p.slot] : 0;
    }

    void connected(std::size_t h, PeerHandle peer, std::uint32_t version, double now) {
        auto& slots = bySlot[h];
        if (peer.slot >= slots.size()) slots.resize(peer.slot + 1, 0);
        slots[peer.slot] = 0;
        if (version != eng::net::kProtocolVersion) {
            hosts[h]->disconnect(peer, std::uint32_t(ErrorCode::VersionMismatch));
            return;
        }
        const PeerId id = nextPeer++;
        slots[peer.slot] = id;
        // A peer that stops answering is let go after 10 s at most.
        hosts[h]->setTimeout(peer, 5000, 10000);
        peers[id] = Link{h, peer};
        core->peerConnected(id, hosts[h]->address(peer).ip, now);
    }

    // Everything host `h` has to tell now; false when it had nothing.
    bool drain(std::size_t h) {
        HostEvent ev;
        bool any = false;
        while (hosts[h]->service(ev, 0)) {
            any = true;
            const double now = nowSeconds();
            switch (ev.type) {
                case HostEvent::Type::Connect:
                    connected(h, ev.peer, ev.data, now);
                    break;
                case HostEvent::Type::Receive:
                    if (const PeerId id = idOf(h, ev.peer))
                        core->peerMessage(id, ev.channel, ev.bytes(), now);
                    break;
                case HostEvent::Type::Disconnect:
                    if (const PeerId id = idOf(h, ev.peer)) {
                        bySlot[h][ev.peer.slot] = 0;
                        peers.erase(id);
                        core->peerDisconnected(id);
                    }
                    break;
                case HostEvent::Type::None:
                    break;
            }
        }
        return any;
    }
};

Server::Server() : m_impl(std::make_unique<Impl>()) {}
Server::~Server() = default;

std::unique_ptr<Server> Server::create(const ServerOptions& options, std::string* error) {
    const auto plan = planSlots(options.service.maxPeers, options.peersPerHost);
    if (!plan) {
        if (error)
            *error = std::to_string(options.service.maxPeers) +
                     " players are more than one server process should hold (at most " +
                     std::to_string(kMaxHosts) + " transport hosts of " +
                     std::to_string(options.peersPerHost) + " peers); run several";
        return nullptr;
    }
    std::unique_ptr<Server> server(new Server());
    auto& im = *server->m_impl;
    eng::net::HostOptions host;
    host.listen = true;
    host.bindAddress = options.bindAddress;
    host.port = options.port;
    host.peerSlots = plan->slotsPerHost;
    // What the service sends at most, and what it takes in before refusing with a reason: the
    // transport discards larger packets unread (their sender then times out).
    host.maxMessageBytes = eng::net::Limits::kMaxServerMessage;
    // The transport ignores connect requests beyond this, half-open ones included; the service
    // refuses (with a reason) the few it lets through above its own limit.
    host.peersPerAddress = options.service.maxPeersPerAddress + 2;
    host.receiveBufferBytes = host.sendBufferBytes = options.socketBufferBytes;
    host.sharePort = plan->hosts > 1;
    if (host.sharePort) {
        host.port = eng::net::Host::claimPortToShare(options.bindAddress, options.port, error);
        if (!host.port) return nullptr;
    }
    host.batchSocketCalls = true;  // drained every tick (see Server::service)
    for (std::size_t h = 0; h < plan->hosts; ++h) {
        auto opened = eng::net::Host::open(host, error);
        if (!opened) return nullptr;
        host.port = opened->port();  // the others share the first one's port
        im.hosts.push_back(std::move(opened));
        im.bySlot.emplace_back(plan->slotsPerHost, 0);
        im.shares.emplace_back();
    }
    im.core = std::make_unique<Service>(options.service, im);
    if (options.cluster) {
        ClusterOptions cluster = *options.cluster;
        if (cluster.publicAddress.host.empty()) {
            if (error) *error = "a node of a cluster needs the public address players reach it at";
            return nullptr;
        }
        if (cluster.publicAddress.port == 0) cluster.publicAddress.port = server->port();
        im.directory = std::make_unique<RedisDirectory>(std::move(cluster));
        im.core->setDirectory(im.directory.get());
    }
    return server;
}

std::uint16_t Server::port() const {
    return m_impl->hosts.front()->port();
}

Service& Server::core() {
    return *m_impl->core;
}

RedisDirectory* Server::directory() {
    return m_impl->directory.get();
}

std::size_t Server::hostCount() const {
    return m_impl->hosts.size();
}

std::vector<std::size_t> Server::peersPerHost() const {
    std::vector<std::size_t> counts(m_impl->hosts.size(), 0);
    for (auto& [id, link] : m_impl->peers)
        ++counts[link.host];
    return counts;
}

void Server::service(int timeoutMs) {
    auto& im = *m_impl;
    // Sleeps until the next send tick (never past `timeoutMs`) instead of waking for each
    // datagram: the transport walks all its peers every time it is serviced, so reading a
    // tick's arrivals at once keeps that cost per tick rather than per datagram, which would
    // grow with the square of the players. The socket buffers hold a tick's traffic; a request
    // waits at most a tick for its answer, and a pose would wait for the tick anyway.
    const double untilRelay = im.lastRelay + im.core->options().sendInterval - nowSeconds();
    const double wait = std::min(untilRelay, std::max(0, timeoutMs) / 1000.0);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    for (std::size_t h = 0; h < im.hosts.size(); ++h)
        im.drain(h);
    const double now = nowSeconds();
    // Everything that had arrived has been read: greeting clocks of new peers start now.
    im.core->caughtUp(now);
    if (const double tick = im.core->options().sendInterval; now - im.lastRelay >= tick) {
        // On a fixed grid of ticks, so a late one does not push the rest later: the service
        // paces its players by the send tick their poses go out in.
        im.lastRelay = now - im.lastRelay < 2 * tick ? im.lastRelay + tick : std::floor(now / tick) * tick;
        im.core->flushRelays(now);
    }
    if (now - im.lastTick >= 0.01) {
        im.lastTick = now;
        im.core->tick(now);
        // Unfinished handshakes are cut short only when a host's slots run short: in a join
        // storm an acknowledgement may wait unread behind the others for longer than the
        // limit (the transport checks its time-outs before it reads).
        for (auto& h : im.hosts)
            if (h->peersInUse() * 4 >= h->peerSlots() * 3)
                h->limitHandshakes(std::uint32_t(im.core->options().handshakeTimeout * 1000));
    }
    for (auto& h : im.hosts)
        h->flush();
}

void Server::run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed))
        service(5);
}

Server::Traffic Server::traffic() const {
    Traffic total;
    for (auto& h : m_impl->hosts) {
        const auto t = h->traffic();
        total.sentBytes += t.sentBytes;
        total.receivedBytes += t.receivedBytes;
        total.sentPackets += t.sentPackets;
        total.receivedPackets += t.receivedPackets;
    }
    return total;
}

}  // namespace server
