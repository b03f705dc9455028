#include "server/server.hpp"

#include <chrono>
#include <unordered_map>

#include <enet/enet.h>

#include "platform/core/log.hpp"
#include "platform/net/enet_library.hpp"

namespace server {
namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Server::Impl final : Outbox {
    eng::net::EnetLibrary library;
    ENetHost* host = nullptr;
    std::unordered_map<PeerId, ENetPeer*> peers;
    PeerId nextPeer = 1;
    std::unique_ptr<Service> core;
    double lastTick = 0;

    ~Impl() override {
        core.reset();
        if (host) enet_host_destroy(host);
    }

    void send(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes) override {
        const bool reliable = channel == eng::net::kReliableChannel;
        // One packet shared by every receiver: ENet counts the references.
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        for (PeerId id : to)
            if (auto it = peers.find(id); it != peers.end()) enet_peer_send(it->second, channel, packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    void disconnect(PeerId id, ErrorCode reason) override {
        auto it = peers.find(id);
        if (it == peers.end()) return;
        it->second->data = nullptr;
        enet_peer_disconnect_later(it->second, enet_uint32(reason));
        peers.erase(it);
    }
};

Server::Server() : m_impl(std::make_unique<Impl>()) {}
Server::~Server() = default;

std::unique_ptr<Server> Server::create(const ServerOptions& options, std::string* error) {
    std::unique_ptr<Server> server(new Server());
    auto& im = *server->m_impl;
    auto fail = [&](std::string why) -> std::unique_ptr<Server> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!im.library.ok()) return fail("ENet could not be initialised");
    ENetAddress address{};
    if (options.bindAddress.empty() || options.bindAddress == "0.0.0.0")
        address.host = ENET_HOST_ANY;
    else if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0)
        return fail("bad bind address '" + options.bindAddress + "'");
    address.port = options.port;
    const std::size_t slots =
        std::min<std::size_t>(options.service.maxPeers + 16, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    im.host = enet_host_create(&address, slots, eng::net::kChannelCount, 0, 0);
    if (!im.host)
        return fail("cannot open UDP port " + std::to_string(options.port) + " on " + options.bindAddress);
    // ENet discards far larger packets before reassembling them (their sender then times out);
    // anything between is seen, refused and its sender disconnected by the service.
    im.host->maximumPacketSize = 4 * eng::net::Limits::kMaxClientMessage;
    im.host->duplicatePeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
    im.core = std::make_unique<Service>(options.service, im);
    return server;
}

std::uint16_t Server::port() const {
    ENetAddress bound{};
    if (enet_socket_get_address(m_impl->host->socket, &bound) != 0) return 0;
    return bound.port;
}

Service& Server::core() {
    return *m_impl->core;
}

void Server::service(int timeoutMs) {
    auto& im = *m_impl;
    ENetEvent ev;
    int result = enet_host_service(im.host, &ev, enet_uint32(std::max(0, timeoutMs)));
    while (result > 0) {
        const double now = nowSeconds();
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (ev.data != eng::net::kProtocolVersion) {
                    enet_peer_disconnect_later(ev.peer, enet_uint32(ErrorCode::VersionMismatch));
                    break;
                }
                const PeerId id = im.nextPeer++;
                ev.peer->data = reinterpret_cast<void*>(std::uintptr_t(id));
                // A peer that stops answering is let go after 10 s at most.
                enet_peer_timeout(ev.peer, 0, 5000, 10000);
                im.peers[id] = ev.peer;
                im.core->peerConnected(id, now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = PeerId(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                if (id)
                    im.core->peerMessage(
                        id, Channel(ev.channelID),
                        std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength), now);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = PeerId(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                ev.peer->data = nullptr;
                if (id) {
                    im.peers.erase(id);
                    im.core->peerDisconnected(id);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        result = enet_host_service(im.host, &ev, 0);
    }
    if (result < 0) eng::Log::warn("server", "ENet service error");
    const double now = nowSeconds();
    if (now - im.lastTick >= 0.01) {
        im.lastTick = now;
        im.core->tick(now);
    }
    enet_host_flush(im.host);
}

void Server::run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed))
        service(5);
}

Server::Traffic Server::traffic() const {
    auto* h = m_impl->host;
    return Traffic{h->totalSentData, h->totalReceivedData, h->totalSentPackets, h->totalReceivedPackets};
}

}  // namespace server
