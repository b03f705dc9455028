#pragma once

// One UDP host of the transport (ENet underneath): a socket, its peers and their two channels,
// in the engine's own terms, so the client, the server, the load tool and the tests share one
// transport and none of them sees ENet. Every call is made from the thread that owns the host.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/enet_library.hpp"
#include "platform/net/socket_batch.hpp"
#include "platform/net/wire.hpp"

namespace eng::net {

// A peer of one host. It stays valid until that peer's disconnect (or reset); after that it
// no longer names anybody, even when the host gives its slot to a newcomer.
struct PeerHandle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const PeerHandle&) const = default;
};

// An IPv4 address and port as the transport sees them.
struct Address {
    std::uint32_t ip = 0;  // network byte order
    std::uint16_t port = 0;
    bool operator==(const Address&) const = default;
    std::string toString() const;
};

struct HostOptions {
    // For a server: the address and port to listen on ("" or "0.0.0.0": every interface; port
    // 0: any free port). A client leaves `listen` off and may name the local address it sends from.
    bool listen = false;
    std::string bindAddress;
    std::uint16_t port = 0;
    std::size_t peerSlots = 1;
    // The largest message the host sends or takes in; ENet refuses to send a larger one and
    // discards a larger one arriving.
    std::size_t maxMessageBytes = Limits::kMaxServerMessage;
    // Connections one remote address may hold at once, handshakes included (0: no limit).
    std::size_t peersPerAddress = 0;
    // The socket's buffers in bytes (0: the transport's 256 KB). A server sizes the receive
    // buffer for a burst of thousands of greetings; the system may grant less (logged).
    std::size_t receiveBufferBytes = 0, sendBufferBytes = 0;
    // Lets several hosts of this process listen on one port, the system dealing each remote
    // address to one of them: a way past the transport's 4,095 peers a host.
    bool sharePort = false;
    // Sends of one service step or flush go out together and reads fetch many datagrams at a
    // time (a server's thousands of small datagrams a second cost far fewer system calls). The
    // owner then services the host until it reports nothing, so nothing read waits unseen.
    bool batchSocketCalls = false;
};

class Host;

// What one service step found. A received message's bytes are valid until the event is
// reused or destroyed.
class HostEvent {
  public:
    enum class Type { None, Connect, Receive, Disconnect };

    HostEvent() = default;
    ~HostEvent();
    HostEvent(const HostEvent&) = delete;
    HostEvent& operator=(const HostEvent&) = delete;

    Type type = Type::None;
    PeerHandle peer;
    // Connect: the number the peer sent with its request; disconnect: the reason it gave.
    std::uint32_t data = 0;
    Channel channel = kReliableChannel;
    std::span<const std::uint8_t> bytes() const;

  private:
    friend class Host;
    void clear();
    void* m_packet = nullptr;
};

class Host {
  public:
    // Null, with the reason in `error`, when the socket cannot be made or bound.
    static std::unique_ptr<Host> open(const HostOptions& options, std::string* error = nullptr);
    // The UDP port hosts that share a port should take: `port` when nothing else holds it, or
    // a free one for 0; 0 (with the reason) when it is taken. Shared ports are open to any
    // program of the same user that shares ports too, so without this check a second server
    // (or one given port 0) could silently join another's port and take half its players.
    static std::uint16_t claimPortToShare(const std::string& bindAddress, std::uint16_t port,
                                          std::string* error = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The local port (after binding; 0 when not bound yet).
    std::uint16_t port() const;

    // Starts a connection; the connect event follows from a later service(). Empty when the
    // address does not resolve or no slot is free (the reason in `error`).
    PeerHandle connect(const std::string& address, std::uint16_t port, std::uint32_t data,
                       std::string* error = nullptr);

    // Sends what is queued, reads what arrived and waits up to `timeoutMs` for something to
    // happen. True when `event` holds an event.
    bool service(HostEvent& event, int timeoutMs);
    // Waits up to `timeoutMs` until any of `hosts` has something to read.
    static void waitForAny(std::span<Host* const> hosts, int timeoutMs);
    // Sends everything queued now.
    void flush();

    // Queues a message for a peer; false when the transport refuses it (too large, peer gone).
    bool send(PeerHandle peer, Channel channel, std::span<const std::uint8_t> bytes, bool reliable);
    // One message for many peers, stored once. Returns how many of them refused it, and when
    // asked, which (their places in `peers`).
    std::size_t send(std::span<const PeerHandle> peers, Channel channel, std::span<const std::uint8_t> bytes,
                     bool reliable, std::vector<std::size_t>* refused = nullptr);

    // Says goodbye once everything queued has gone; the disconnect event follows.
    void disconnect(PeerHandle peer, std::uint32_t reason);
    // Says goodbye at once, with no event to follow.
    void disconnectNow(PeerHandle peer, std::uint32_t reason);
    // Forgets the peer at once, without a word to it.
    void reset(PeerHandle peer);
    // A peer that stops answering is let go after between `minimumMs` and `maximumMs`.
    void setTimeout(PeerHandle peer, std::uint32_t minimumMs, std::uint32_t maximumMs);

    // Handshakes the remote side leaves unfinished (a connect request, then silence) give
    // their slot back after `ms` instead of the transport's own half a minute. Call often.
    void limitHandshakes(std::uint32_t ms);

    bool connected(PeerHandle peer) const;
    Address address(PeerHandle peer) const;

    std::size_t peerSlots() const;
    // Peers in a slot (connected, or in their handshake or goodbye).
    std::size_t peersInUse() const;
    std::size_t receiveBufferBytes() const;

    struct Traffic {
        std::uint64_t sentBytes = 0, receivedBytes = 0, sentPackets = 0, receivedPackets = 0;
    };
    Traffic traffic() const;
    // The batched socket's datagrams and system calls (all zero without batchSocketCalls).
    SocketBatch::Counts socketBatchCounts() const;

  private:
    Host() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng::net
