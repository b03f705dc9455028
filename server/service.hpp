#pragma once

// The multiplayer service's logic: lobbies, rooms, players, the creation cache, relays and
// the limits that keep one bad peer from hurting the others. It knows nothing of sockets:
// the transport hands it each peer's bytes and sends what it puts in the outbox, so the same
// logic runs behind ENet, in tests and under the fuzzer.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/password_hash.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/session_keys.hpp"
#include "server/address_book.hpp"
#include "server/directory.hpp"
#include "server/log_limiter.hpp"
#include "server/rate_limits.hpp"

namespace server {

using PeerId = std::uint32_t;
using eng::net::Channel;
using eng::net::ErrorCode;
using eng::net::PasswordHash;

struct Options {
    // Players one server holds: what one core relays for (the load tool measures it). Above
    // 4,095 the server shares its port between transport hosts.
    std::size_t maxPeers = 5000;
    std::size_t maxRooms = 10000;
    double roomListInterval = 0.1;  // seconds between room-list updates to a lobby (changes batched)
    // Seconds between relay send ticks: the stream updates a player is to get go out together,
    // one datagram a tick (or a few when they do not fit one). Longer ticks mean fewer
    // datagrams (the most of the server's cost) and later poses.
    double sendInterval = 0.005;
    // Seconds at most between the batches of a recipient in a large room. A room's stream
    // updates grow with the square of its players, and so would its datagrams on a short tick:
    // a recipient gets its batch every sendInterval × max(1, (players − 1) / 4), up to this
    // (so rooms of five keep the tick). A full datagram goes at once. 0, or the tick, keeps
    // the tick for every room.
    double maxRelayInterval = 0.025;
    // Seconds between a player's poses that the server paces room-mates to (the game streams 20
    // a second): each room has its own tick within that period, and a player whose poses keep
    // reaching the server in other ticks is asked to send them earlier or later (the Pace
    // message), so a room's poses reach each member together, in one datagram. Players who
    // stream at another rate are left alone. 0 turns pacing off.
    double pacePeriod = 0.05;
    // Seconds a new peer has to introduce itself, counted from when the server had first read
    // all it had been sent since the peer connected (so a server busy with a join storm does
    // not time out greetings that wait unread), and never more than three times as long in all.
    double helloTimeout = 5.0;
    double handshakeTimeout = 2.0;        // seconds a transport handshake may take before its slot is freed
    std::size_t maxPeersPerAddress = 16;  // connections one address may hold (players behind one router)
    int connectsPerAddressPer10s = 30;    // new connections one address may open in 10 s
    double idleTimeout = 600.0;           // seconds without a message before a peer is dropped
    double controlRate = 100, controlBurst = 200;  // reliable messages per second per peer
    double streamRate = 60, streamBurst = 120;     // stream messages per second per peer
    int roomCreatesPerMinute = 10;
    int passwordTriesPer10s = 5;             // wrong room passwords in 10 s per session,
    int passwordTriesPerAddressPer10s = 10;  // per address,
    int passwordTriesPerRoomPer10s = 20;     // and per room whoever sends them
    // Password hashes and checks in a second, server-wide: each takes a few milliseconds of
    // the one thread every room waits on, so a crowd of guessers cannot stall the relays.
    double passwordChecksPerSecond = 20;
    std::size_t maxCreationsPerActor = 32;  // cached networked creations per player
    std::size_t maxBufferedPerActor = 64;   // cached buffered calls per player
    int maxStrikes = 20;                    // refused messages in 10 s before a disconnect
    // In a cluster, a node takes new rooms itself while it holds fewer players than this share
    // of maxPeers (and fewer rooms than maxRooms); past it they go to the least loaded node.
    double placementShare = 0.9;
};

// Where the service's output goes. A peer the transport will not take a message for is
// added to `refused`: the service does not let that pass (a peer that missed a reliable
// message no longer sees the room as it is, so it is let go).
class Outbox {
  public:
    virtual ~Outbox() = default;
    virtual void send(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes,
                      std::vector<PeerId>& refused) = 0;
    virtual void disconnect(PeerId peer, ErrorCode reason) = 0;
};

class Service {
  public:
    Service(Options options, Outbox& outbox);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Makes this service a node of a cluster: its rooms are shared through `directory`, its
    // lobbies list every node's rooms, and requests for rooms elsewhere are sent there. The
    // directory outlives the service; null leaves the cluster (the node serves alone).
    void setDirectory(Directory* directory);

    // `address`: where the peer connects from (the per-address limits count by it).
    void peerConnected(PeerId peer, AddressId address, double now);
    void peerMessage(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes, double now);
    void peerDisconnected(PeerId peer);
    // The transport has read everything that had arrived: new peers' greeting time starts.
    void caughtUp(double now);
    // Timeouts and batched room lists; call often (every few milliseconds).
    void tick(double now);
    // Sends the stream updates gathered since the last send tick, one batch per recipient
    // whose relay interval has passed (see Options::maxRelayInterval); the others' wait.
    // The transport calls it every Options::sendInterval.
    void flushRelays(double now);
    void flushRelays() { flushRelays(m_now); }

    struct Stats {
        std::size_t peers = 0, rooms = 0, lobbies = 0;
        std::uint64_t messagesIn = 0, messagesOut = 0, bytesOut = 0, rejected = 0, dropped = 0;
    };
    Stats stats() const;
    const Options& options() const { return m_options; }

    // For inspection in tests: whether a lobby's room keeps its password only as a digest.
    struct RoomView {
        std::string name, scene;
        int players = 0, master = 0;
        bool visible = true, open = true, locked = false;
        std::size_t cached = 0;
    };
    std::optional<RoomView> findRoom(std::string_view region, std::string_view gameVersion,
                                     std::string_view name) const;

  private:
    struct Peer {
        PeerId id = 0;
        AddressId address = 0;
        eng::net::Bytes publicKey;                     // from its greeting
        std::optional<eng::net::SessionKeys> session;  // agreed when it first sends a password
        double connectedAt = 0, lastHeard = 0;
        double greetingFrom = -1;  // when the greeting clock started (-1: not yet, see caughtUp)
        bool introduced = false, inLobby = false;
        std::string gameVersion, region, name, lobby;
        eng::net::Properties properties;
        std::uint64_t room = 0;
        int actor = 0;
        TokenBucket control, stream;
        EventWindow creates{60.0}, passwordFailures{10.0}, strikes{10.0};
        double lastLimitNotice = -1e9;
        double nextRelay = 0;      // when its held stream updates go (large rooms only)
        double relayInterval = 0;  // between its batches, from its room's size (retimeRelays)
        // Which ticks its last poses reached the server in, against its room's tick (pace()).
        struct Pacing {
            int poses = 0, widest = 0;  // widest: the most ticks any was away from the room's
            double first = 0, last = 0;
            double sin = 0, cos = 0;  // the poses' ticks as angles around the pace period
            int ignore = 0;           // poses sent before it can have heard the last Pace
        } pacing;
    };
    struct Member {
        int actor = 0;
        PeerId peer = 0;
    };
    struct CacheEntry {
        int actor = 0;
        bool creation = false;
        std::vector<std::uint8_t> bytes;
    };
    struct Room {
        std::uint64_t id = 0;
        std::string name, lobby;
        std::uint8_t maxPlayers = 0;
        bool visible = true, open = true;
        eng::net::Properties properties;
        std::vector<std::string> lobbyKeys;
        std::optional<PasswordHash> password;
        std::vector<Member> members;
        int nextActor = 1, master = 0;
        std::string scene;
        std::uint32_t sceneEpoch = 0;  // scene changes so far; creations carry the count they knew
        std::vector<CacheEntry> cache;
        EventWindow passwordFailures{10.0};
    };
    struct Lobby {
        std::map<std::string, std::uint64_t, std::less<>> rooms;
        std::vector<PeerId> members;
        bool dirty = false;
        double lastSent = -1e9;
    };

    void receive(PeerId id, Channel channel, std::span<const std::uint8_t> bytes, double now);
    void forgetPeer(PeerId id);
    // One request of one peer, as its handler sees it.
    struct Request {
        Peer& peer;
        Channel channel;
        double now;
    };
    // Each message a client may send has its handler; those that act on the sender's room
    // get the room too (the dispatch refuses them outside one).
    template <class M>
    void dispatch(Request& r, M& m);
    void on(Request& r, eng::net::Hello& m);
    void on(Request& r, eng::net::Ping& m);
    void on(Request& r, eng::net::JoinLobby& m);
    void on(Request& r, eng::net::CreateRoom& m);
    void on(Request& r, eng::net::JoinRoom& m);
    void on(Request& r, eng::net::SetName& m);
    void on(Request& r, eng::net::SetPlayerProperties& m);
    void on(Request& r, eng::net::LeaveRoom& m);
    void on(Request& r, Room& room, eng::net::SetRoom& m);
    void on(Request& r, Room& room, eng::net::LoadScene& m);
    void on(Request& r, Room& room, eng::net::Instantiate& m);
    void on(Request& r, Room& room, eng::net::Rpc& m);
    void on(Request& r, Room& room, eng::net::Event& m);
    void on(Request& r, Room& room, eng::net::Stream& m);

    Room& openRoom(Lobby& lobby, const std::string& lobbyKey, eng::net::CreateRoom& m,
                   std::optional<PasswordHash> password);
    // A password the peer sealed ("" for none); null when it does not open.
    std::optional<std::string> openPassword(Peer& peer, const eng::net::Bytes& sealed);
    // Whether the peer may try the room's password now (refused with a reason when not).
    bool mayTryPassword(Peer& peer, Room& room, double now);
    void enterRoom(Peer& peer, Room& room, bool created);
    void leaveRoom(Peer& peer);
    void leaveLobby(Peer& peer);
    void relayToOthers(Room& room, int exceptActor, Channel channel, const std::vector<std::uint8_t>& bytes);
    // Gathers a stream update for the room's other members until the next send tick.
    void queueRelay(Room& room, const eng::net::Stream& update);
    // Notes which tick a pose of `peer` reached the server in and, every few poses, asks the
    // player to move its sending when they keep missing its room's tick.
    void pace(Peer& peer, const Room& room, double now);
    void sendBatch(PeerId to, std::span<const std::span<const std::uint8_t>> updates);
    // Seconds between a recipient's batches in `room`, and setting it for every member (when
    // the room's size changes, so the send tick need not look the room up).
    double relayInterval(const Room& room) const;
    void retimeRelays(const Room& room);
    // Keeps the updates still held for some recipients, and only those, for the next tick.
    void keepHeldRelays();
    // Every send goes through here: counted, and its refusals kept for settleRefusals().
    void post(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes);
    // Lets go of the peers that missed a reliable message (after the request that caused it).
    void settleRefusals();
    void sendTo(PeerId peer, const eng::net::Message& message);
    void sendToRoom(Room& room, const eng::net::Message& message);
    void sendRoomList(const std::string& key, Lobby& lobby, PeerId only = 0);
    eng::net::PlayerInfo playerInfo(const Peer& peer) const;
    void refuse(Peer& peer, ErrorCode code, const std::string& text, double now);
    bool strike(Peer& peer, double now);  // true when the peer was disconnected
    void drop(Peer& peer, ErrorCode reason);
    // Refuses a connection before it gets a seat.
    void turnAway(PeerId peer, ErrorCode reason, const char* why);
    void markDirty(const std::string& lobby);
    // A room's list entry changed: its lobby's list is sent again, and the cluster hears of it.
    void announce(const Room& room);
    eng::net::RoomSummary summaryOf(const Room& room) const;
    // Whether a new room is best made on this node (a cluster places it elsewhere otherwise).
    bool hasRoomHere() const;
    void tellNodes(PeerId only = 0);
    Room* roomOf(const Peer& peer);
    bool mergeProperties(eng::net::Properties& into, const eng::net::Properties& changes) const;

    Options m_options;
    Outbox& m_outbox;
    std::unordered_map<PeerId, Peer> m_peers;
    AddressBook m_addresses;
    std::vector<PeerId> m_refused;
    std::vector<PeerId> m_greetingClockPending;
    // Stream updates waiting for the send tick: each encoded once (one after the other in
    // m_relayBytes, where each starts in m_relayUpdates), and who is to get which. The buffers
    // are kept from tick to tick, so relaying allocates nothing once they have grown.
    std::vector<std::uint8_t> m_relayBytes;
    std::vector<std::array<double, 2>> m_paceCircle;  // cos, sin of each tick of the pace period
    std::int64_t m_nextRelayTick = 0;  // the send tick (time / tick) what arrives now goes out in
    std::vector<std::uint32_t> m_relayUpdates;
    std::vector<std::pair<PeerId, std::uint32_t>> m_relayDue;
    std::vector<std::pair<PeerId, std::uint32_t>> m_relayHeld;  // what waits for its recipient's interval
    std::vector<std::uint8_t> m_heldBytes;
    std::vector<std::uint32_t> m_heldUpdates;
    std::vector<std::uint32_t> m_heldRenumbered;
    std::vector<std::span<const std::uint8_t>> m_batchUpdates;
    std::vector<std::uint8_t> m_batchBytes;
    LogLimiter m_log;
    eng::net::KeyPair m_keys;  // the service's half of every session's key exchange
    TokenBucket m_passwordWork;
    double m_now = 0;  // the time of the latest call from the transport
    double m_lastAddressSweep = 0;
    std::unordered_map<std::uint64_t, Room> m_rooms;
    std::map<std::string, Lobby, std::less<>> m_lobbies;
    std::uint64_t m_nextRoom = 1;
    std::uint64_t m_generatedNames = 0;
    Directory* m_directory = nullptr;
    std::uint64_t m_directoryVersion = 0;
    std::vector<NodeAddress> m_clusterNodes;  // as last told to the players
    Stats m_stats;
};

}  // namespace server
