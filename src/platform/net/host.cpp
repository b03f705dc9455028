#include "platform/net/host.hpp"

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include <enet/enet.h>
#include <poll.h>
#include <sys/socket.h>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

ENetPacket* packetOf(void* p) {
    return static_cast<ENetPacket*>(p);
}

// Each connection the host hands out gets an id of its own, kept in the peer's user data, so
// a handle from an earlier connection on the same slot names nobody.
std::uint32_t idOf(const ENetPeer& peer) {
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(peer.data));
}

}  // namespace

std::string Address::toString() const {
    char text[32] = "?";
    ENetAddress a{ip, port};
    enet_address_get_host_ip(&a, text, sizeof text);
    return std::string(text) + ":" + std::to_string(port);
}

HostEvent::~HostEvent() {
    clear();
}

void HostEvent::clear() {
    if (m_packet) enet_packet_destroy(packetOf(m_packet));
    m_packet = nullptr;
    type = Type::None;
    peer = {};
    data = 0;
    channel = kReliableChannel;
}

std::span<const std::uint8_t> HostEvent::bytes() const {
    if (!m_packet) return {};
    return {packetOf(m_packet)->data, packetOf(m_packet)->dataLength};
}

struct Host::Impl {
    EnetLibrary library;
    ENetHost* host = nullptr;
    bool listening = false;
    std::uint32_t nextId = 1;
    std::unique_ptr<SocketBatch> batch;  // with batchSocketCalls
    // Each connection's keep-alive interval is its own, a little off the transport's half
    // second: peers that connected together (a server restarted, a crowd joining at once)
    // would otherwise ping, and be answered, in the same instant every half second for as
    // long as they stay, a burst that delays everyone's poses behind it.
    std::minstd_rand pingSpread{std::random_device{}()};

    ~Impl() {
        if (host) enet_host_destroy(host);
    }

    ENetPeer* find(PeerHandle h) const {
        if (!h || h.slot >= host->peerCount) return nullptr;
        ENetPeer* p = &host->peers[h.slot];
        return idOf(*p) == h.id && p->state != ENET_PEER_STATE_DISCONNECTED ? p : nullptr;
    }
    PeerHandle handleOf(ENetPeer* p) const { return PeerHandle{std::uint32_t(p - host->peers), idOf(*p)}; }
    PeerHandle stamp(ENetPeer* p) {
        if (nextId == 0) nextId = 1;
        p->data = reinterpret_cast<void*>(std::uintptr_t(nextId++));
        return handleOf(p);
    }
};

std::unique_ptr<Host> Host::open(const HostOptions& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Host> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<Host> h(new Host());
    h->m_impl = std::make_unique<Impl>();
    auto& im = *h->m_impl;
    if (!im.library.ok()) return fail("ENet could not be initialised");
    ENetAddress address{};
    const bool bind = options.listen || !options.bindAddress.empty();
    if (options.bindAddress.empty() || options.bindAddress == "0.0.0.0")
        address.host = ENET_HOST_ANY;
    else if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0)
        return fail("bad bind address '" + options.bindAddress + "'");
    address.port = options.port;
    const std::size_t slots =
        std::min<std::size_t>(std::max<std::size_t>(options.peerSlots, 1), ENET_PROTOCOL_MAXIMUM_PEER_ID);
    // A shared port is bound here, after the option that lets it be shared; otherwise the
    // transport binds when it makes the host.
    const bool bindHere = bind && options.sharePort;
    im.host = enet_host_create(bind && !bindHere ? &address : nullptr, slots, kChannelCount, 0, 0);
    const std::string where = options.bindAddress.empty() ? "any address" : options.bindAddress;
    const std::string portText = "UDP port " + std::to_string(options.port) + " on " + where;
    if (!im.host) return fail(bind ? "cannot open " + portText : "could not open a socket");
    if (bindHere) {
        const int yes = 1;
        if (setsockopt(im.host->socket, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0)
            return fail("cannot share " + portText + " between hosts");
        if (enet_socket_bind(im.host->socket, &address) != 0) return fail("cannot open " + portText);
        enet_socket_get_address(im.host->socket, &im.host->address);
    }
    // Asked with the privileged option first (past net.core.rmem_max when the server may), then
    // with the ordinary one, which the system caps at that limit.
    auto sizeBuffer = [&](int force, int plain, std::size_t bytes) {
        if (!bytes) return;
        const int size = int(std::min<std::size_t>(bytes, 1u << 30));
        if (setsockopt(im.host->socket, SOL_SOCKET, force, &size, sizeof size) != 0)
            setsockopt(im.host->socket, SOL_SOCKET, plain, &size, sizeof size);
    };
    sizeBuffer(SO_RCVBUFFORCE, SO_RCVBUF, options.receiveBufferBytes);
    sizeBuffer(SO_SNDBUFFORCE, SO_SNDBUF, options.sendBufferBytes);
    if (options.receiveBufferBytes && h->receiveBufferBytes() < options.receiveBufferBytes)
        Log::warn("net", "the system gave " + std::to_string(h->receiveBufferBytes()) +
                             " bytes of receive buffer where " + std::to_string(options.receiveBufferBytes) +
                             " were asked (net.core.rmem_max limits it; raise it for join storms)");
    if (options.batchSocketCalls) im.batch = std::make_unique<SocketBatch>(im.host->socket);
    im.listening = options.listen;
    im.host->maximumPacketSize = options.maxMessageBytes;
    im.host->duplicatePeers =
        options.peersPerAddress ? options.peersPerAddress : std::size_t(ENET_PROTOCOL_MAXIMUM_PEER_ID);
    return h;
}

std::uint16_t Host::claimPortToShare(const std::string& bindAddress, std::uint16_t port, std::string* error) {
    EnetLibrary library;
    const std::string where = "UDP port " + std::to_string(port) + " on " +
                              (bindAddress.empty() ? std::string("any address") : bindAddress);
    auto fail = [&](std::string why) -> std::uint16_t {
        if (error) *error = std::move(why);
        return 0;
    };
    if (!library.ok()) return fail("ENet could not be initialised");
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (!bindAddress.empty() && bindAddress != "0.0.0.0" &&
        enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return fail("bad bind address '" + bindAddress + "'");
    address.port = port;
    // A plain socket, not shared: its bind fails while any other socket holds the port.
    const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (probe == ENET_SOCKET_NULL) return fail("could not open a socket");
    ENetAddress bound{};
    const bool free = enet_socket_bind(probe, &address) == 0 && enet_socket_get_address(probe, &bound) == 0;
    enet_socket_destroy(probe);
    if (!free) return fail("cannot open " + where + ": it is in use");
    return bound.port;
}

Host::~Host() = default;

std::uint16_t Host::port() const {
    ENetAddress bound{};
    if (enet_socket_get_address(m_impl->host->socket, &bound) != 0) return 0;
    return bound.port;
}

PeerHandle Host::connect(const std::string& address, std::uint16_t port, std::uint32_t data,
                         std::string* error) {
    ENetAddress to{};
    if (enet_address_set_host(&to, address.c_str()) != 0) {
        if (error) *error = "cannot resolve '" + address + "'";
        return {};
    }
    to.port = port;
    ENetPeer* p = enet_host_connect(m_impl->host, &to, kChannelCount, data);
    if (!p) {
        if (error) *error = "no free peer slot";
        return {};
    }
    return m_impl->stamp(p);
}

bool Host::service(HostEvent& event, int timeoutMs) {
    event.clear();
    ENetEvent ev;
    auto& batch = m_impl->batch;
    std::optional<SocketBatch::Scope> scope;
    if (batch) {
        scope.emplace(*batch);
        // What was read already would not wake the wait on the socket.
        if (batch->holdsReceived()) timeoutMs = 0;
    }
    const int result = enet_host_service(m_impl->host, &ev, enet_uint32(std::max(0, timeoutMs)));
    if (result < 0) Log::warn("net", "the transport failed to service its socket");
    if (result <= 0) return false;
    auto& im = *m_impl;
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            event.type = HostEvent::Type::Connect;
            // An outgoing connection keeps the handle connect() gave; an incoming one gets its own.
            event.peer = !im.listening && idOf(*ev.peer) ? im.handleOf(ev.peer) : im.stamp(ev.peer);
            // The transport would drop unreliable packets whenever the round trip time wavers
            // (its congestion throttle); poses are small and each supersedes the last, so a
            // jittery link must not cost any: the throttle stays fully open on both ends.
            enet_peer_throttle_configure(ev.peer, ev.peer->packetThrottleInterval,
                                         ev.peer->packetThrottleAcceleration, 0);
            enet_peer_ping_interval(ev.peer, std::uniform_int_distribution<enet_uint32>(
                                                 ENET_PEER_PING_INTERVAL * 9 / 10,
                                                 ENET_PEER_PING_INTERVAL * 11 / 10)(im.pingSpread));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            event.type = HostEvent::Type::Receive;
            event.peer = im.handleOf(ev.peer);
            event.channel = Channel(ev.channelID);
            event.m_packet = ev.packet;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            event.type = HostEvent::Type::Disconnect;
            event.peer = im.handleOf(ev.peer);
            ev.peer->data = nullptr;
            break;
        case ENET_EVENT_TYPE_NONE:
            return false;
    }
    event.data = ev.data;
    return true;
}

void Host::waitForAny(std::span<Host* const> hosts, int timeoutMs) {
    std::vector<pollfd> fds;
    for (Host* h : hosts) {
        if (h->m_impl->batch && h->m_impl->batch->holdsReceived()) return;
        fds.push_back(pollfd{h->m_impl->host->socket, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), std::max(0, timeoutMs));
}

void Host::flush() {
    std::optional<SocketBatch::Scope> scope;
    if (m_impl->batch) scope.emplace(*m_impl->batch);
    enet_host_flush(m_impl->host);
}

bool Host::send(PeerHandle peer, Channel channel, std::span<const std::uint8_t> bytes, bool reliable) {
    return send(std::span<const PeerHandle>(&peer, 1), channel, bytes, reliable) == 0;
}

std::size_t Host::send(std::span<const PeerHandle> peers, Channel channel,
                       std::span<const std::uint8_t> bytes, bool reliable,
                       std::vector<std::size_t>* refused) {
    if (peers.empty()) return 0;
    // One packet shared by every receiver: ENet counts the references.
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        ENetPeer* p = packet ? m_impl->find(peers[i]) : nullptr;
        if (p && enet_peer_send(p, channel, packet) == 0) continue;
        ++count;
        if (refused) refused->push_back(i);
    }
    if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
    return count;
}

void Host::disconnect(PeerHandle peer, std::uint32_t reason) {
    if (ENetPeer* p = m_impl->find(peer)) enet_peer_disconnect_later(p, reason);
}

void Host::disconnectNow(PeerHandle peer, std::uint32_t reason) {
    if (ENetPeer* p = m_impl->find(peer)) {
        std::optional<SocketBatch::Scope> scope;
        if (m_impl->batch) scope.emplace(*m_impl->batch);
        enet_peer_disconnect_now(p, reason);
        p->data = nullptr;
    }
}

void Host::reset(PeerHandle peer) {
    if (ENetPeer* p = m_impl->find(peer)) {
        enet_peer_reset(p);
        p->data = nullptr;
    }
}

void Host::setTimeout(PeerHandle peer, std::uint32_t minimumMs, std::uint32_t maximumMs) {
    if (ENetPeer* p = m_impl->find(peer)) enet_peer_timeout(p, 0, minimumMs, maximumMs);
}

void Host::limitHandshakes(std::uint32_t ms) {
    ENetHost* h = m_impl->host;
    for (std::size_t i = 0; i < h->peerCount; ++i) {
        ENetPeer& p = h->peers[i];
        // The request was answered and the answer waits for its acknowledgement; ENet's
        // time-out drops a peer that leaves it unacknowledged past the maximum.
        if (p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && p.timeoutMaximum != ms)
            enet_peer_timeout(&p, 0, ms, ms);
    }
}

bool Host::connected(PeerHandle peer) const {
    const ENetPeer* p = m_impl->find(peer);
    return p && p->state == ENET_PEER_STATE_CONNECTED;
}

Address Host::address(PeerHandle peer) const {
    const ENetPeer* p = m_impl->find(peer);
    return p ? Address{p->address.host, p->address.port} : Address{};
}

std::size_t Host::peerSlots() const {
    return m_impl->host->peerCount;
}

std::size_t Host::peersInUse() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_impl->host->peerCount; ++i)
        n += m_impl->host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    return n;
}

std::size_t Host::receiveBufferBytes() const {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(m_impl->host->socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
    return std::size_t(size) / 2;  // the system reports twice what it grants (its bookkeeping)
}

Host::Traffic Host::traffic() const {
    auto* h = m_impl->host;
    return Traffic{h->totalSentData, h->totalReceivedData, h->totalSentPackets, h->totalReceivedPackets};
}

SocketBatch::Counts Host::socketBatchCounts() const {
    return m_impl->batch ? m_impl->batch->counts() : SocketBatch::Counts{};
}

}  // namespace eng::net
