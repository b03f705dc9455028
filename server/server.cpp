#include "server/server.hpp"

#include <algorithm>
#include <chrono>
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

}  // namespace

struct Server::Impl final : Outbox {
    std::unique_ptr<eng::net::Host> host;
    std::unordered_map<PeerId, PeerHandle> peers;
    std::vector<PeerId> bySlot;  // the service's id of the peer in each of the host's slots
    std::vector<std::size_t> refusedAt;
    PeerId nextPeer = 1;
    std::unique_ptr<Service> core;
    double lastTick = 0, lastRelay = 0;

    ~Impl() override { core.reset(); }

    void send(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes,
              std::vector<PeerId>& refused) override {
        PeerHandle handles[256];
        PeerId ids[256];
        std::size_t n = 0;
        auto flush = [&] {
            refusedAt.clear();
            host->send(std::span(handles, n), channel, bytes, channel == eng::net::kReliableChannel,
                       &refusedAt);
            for (std::size_t i : refusedAt)
                refused.push_back(ids[i]);
            n = 0;
        };
        for (PeerId id : to) {
            auto it = peers.find(id);
            if (it == peers.end()) continue;  // gone already: the service hears of it from the transport
            handles[n] = it->second;
            ids[n++] = id;
            if (n == std::size(handles)) flush();
        }
        if (n) flush();
    }

    void disconnect(PeerId id, ErrorCode reason) override {
        auto it = peers.find(id);
        if (it == peers.end()) return;
        host->disconnect(it->second, std::uint32_t(reason));
        bySlot[it->second.slot] = 0;
        peers.erase(it);
    }

    PeerId idOf(PeerHandle h) const { return h.slot < bySlot.size() ? bySlot[h.slot] : 0; }
};

Server::Server() : m_impl(std::make_unique<Impl>()) {}
Server::~Server() = default;

std::unique_ptr<Server> Server::create(const ServerOptions& options, std::string* error) {
    std::unique_ptr<Server> server(new Server());
    auto& im = *server->m_impl;
    eng::net::HostOptions host;
    host.listen = true;
    host.bindAddress = options.bindAddress;
    host.port = options.port;
    // Spare slots beyond the seats, so a newcomer to a full server hears why it is refused.
    host.peerSlots = options.service.maxPeers + 16;
    // The transport ignores connect requests beyond this, half-open ones included; the service
    // refuses (with a reason) the few it lets through above its own limit.
    host.peersPerAddress = options.service.maxPeersPerAddress + 2;
    // What the service sends at most, and what it takes in before refusing with a reason: the
    // transport discards larger packets unread (their sender then times out).
    host.maxMessageBytes = eng::net::Limits::kMaxServerMessage;
    im.host = eng::net::Host::open(host, error);
    if (!im.host) return nullptr;
    im.bySlot.assign(host.peerSlots, 0);
    im.core = std::make_unique<Service>(options.service, im);
    return server;
}

std::uint16_t Server::port() const {
    return m_impl->host->port();
}

Service& Server::core() {
    return *m_impl->core;
}

void Server::service(int timeoutMs) {
    auto& im = *m_impl;
    // Waiting never holds back the next relay send tick.
    const double untilRelay = im.lastRelay + im.core->options().sendInterval - nowSeconds();
    timeoutMs = std::clamp(int(untilRelay * 1000), 0, std::max(0, timeoutMs));
    HostEvent ev;
    bool got = im.host->service(ev, timeoutMs);
    while (got) {
        const double now = nowSeconds();
        switch (ev.type) {
            case HostEvent::Type::Connect: {
                if (ev.peer.slot >= im.bySlot.size()) im.bySlot.resize(ev.peer.slot + 1, 0);
                if (ev.data != eng::net::kProtocolVersion) {
                    im.bySlot[ev.peer.slot] = 0;
                    im.host->disconnect(ev.peer, std::uint32_t(ErrorCode::VersionMismatch));
                    break;
                }
                const PeerId id = im.nextPeer++;
                im.bySlot[ev.peer.slot] = id;
                // A peer that stops answering is let go after 10 s at most.
                im.host->setTimeout(ev.peer, 5000, 10000);
                im.peers[id] = ev.peer;
                im.core->peerConnected(id, im.host->address(ev.peer).ip, now);
                break;
            }
            case HostEvent::Type::Receive:
                if (const PeerId id = im.idOf(ev.peer)) im.core->peerMessage(id, ev.channel, ev.bytes(), now);
                break;
            case HostEvent::Type::Disconnect:
                if (const PeerId id = im.idOf(ev.peer)) {
                    im.bySlot[ev.peer.slot] = 0;
                    im.peers.erase(id);
                    im.core->peerDisconnected(id);
                }
                break;
            case HostEvent::Type::None:
                break;
        }
        got = im.host->service(ev, 0);
    }
    const double now = nowSeconds();
    if (now - im.lastRelay >= im.core->options().sendInterval) {
        im.lastRelay = now;
        im.core->flushRelays();
    }
    if (now - im.lastTick >= 0.01) {
        im.lastTick = now;
        im.core->tick(now);
        im.host->limitHandshakes(std::uint32_t(im.core->options().handshakeTimeout * 1000));
    }
    im.host->flush();
}

void Server::run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed))
        service(5);
}

Server::Traffic Server::traffic() const {
    const auto t = m_impl->host->traffic();
    return Traffic{t.sentBytes, t.receivedBytes, t.sentPackets, t.receivedPackets};
}

}  // namespace server
