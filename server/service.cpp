#include "server/service.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/core/log.hpp"

namespace server {

using namespace eng::net;

namespace {
constexpr double kTurn = 6.283185307179586;  // a whole turn, in radians
}  // namespace

namespace {

std::string lobbyKey(std::string_view region, std::string_view version) {
    return std::string(region) + '\n' + std::string(version);
}

constexpr int kMaxActor = INT32_MAX / kViewsPerActor - 1;

// A password travels only as the room's password, never as a property anybody can read.
void keepPasswordOut(Properties& properties) {
    auto it = properties.find(kPasswordProperty);
    if (it == properties.end()) return;
    properties.erase(it);
    eng::Log::debug("server", "a room's '" + std::string(kPasswordProperty) + "' property is not kept");
}

// A list message's own bytes besides its entries: the message's array, its type, the list's array.
constexpr std::size_t kListOverhead = 8;

// Splits a list, in order, into parts of at most `partBudget` encoded bytes each; the last part
// (for the message that ends the list, which has fields of its own) takes only what fits
// `lastBudget` and may be empty.
template <class T>
std::vector<std::vector<T>> splitList(std::vector<T> entries, std::size_t partBudget,
                                      std::size_t lastBudget) {
    std::size_t used = 0, keep = entries.size();
    while (keep > 0) {
        const std::size_t size = encodedSize(entries[keep - 1]);
        if (used + size > lastBudget) break;
        used += size;
        --keep;
    }
    std::vector<std::vector<T>> parts;
    std::vector<T> part;
    used = 0;
    for (std::size_t i = 0; i < keep; ++i) {
        const std::size_t size = encodedSize(entries[i]);
        if (!part.empty() && used + size > partBudget) {
            parts.push_back(std::exchange(part, {}));
            used = 0;
        }
        part.push_back(std::move(entries[i]));
        used += size;
    }
    if (!part.empty()) parts.push_back(std::move(part));
    parts.emplace_back(std::make_move_iterator(entries.begin() + std::ptrdiff_t(keep)),
                       std::make_move_iterator(entries.end()));
    return parts;
}

}  // namespace

Service::Service(Options options, Outbox& outbox)
    : m_options(options),
      m_outbox(outbox),
      m_passwordWork{options.passwordChecksPerSecond, options.passwordChecksPerSecond,
                     options.passwordChecksPerSecond, 0} {
    // Each of a period's send ticks as a point on a circle, for averaging where a player's poses
    // fall (pace()); none when pacing is off or the period holds fewer than two ticks.
    const double tick = options.sendInterval;
    const int ticks = tick > 0 && options.pacePeriod > 0 ? int(std::lround(options.pacePeriod / tick)) : 0;
    for (int k = 0; ticks >= 2 && k < ticks; ++k)
        m_paceCircle.push_back({std::cos(kTurn * k / ticks), std::sin(kTurn * k / ticks)});
}
Service::~Service() = default;

void Service::peerConnected(PeerId id, AddressId address, double now) {
    m_now = now;
    auto& from = m_addresses[address];
    // Counted even when refused: an address that keeps trying stays refused while it does.
    from.connects.add(now);
    if (int(from.connects.count(now)) > m_options.connectsPerAddressPer10s)
        return turnAway(id, ErrorCode::RateLimited, "too many connection attempts from one address");
    if (from.peers >= m_options.maxPeersPerAddress)
        return turnAway(id, ErrorCode::RateLimited, "too many connections from one address");
    if (m_peers.size() >= m_options.maxPeers)
        return turnAway(id, ErrorCode::ServerFull, "the server is full");
    ++from.peers;
    Peer& p = m_peers[id];
    p.id = id;
    p.address = address;
    p.connectedAt = p.lastHeard = now;
    m_greetingClockPending.push_back(id);
    p.control = TokenBucket{m_options.controlBurst, m_options.controlRate, m_options.controlBurst, now};
    p.stream = TokenBucket{m_options.streamBurst, m_options.streamRate, m_options.streamBurst, now};
}

void Service::peerDisconnected(PeerId id) {
    forgetPeer(id);
    settleRefusals();
}

void Service::forgetPeer(PeerId id) {
    auto it = m_peers.find(id);
    if (it == m_peers.end()) return;
    leaveRoom(it->second);
    leaveLobby(it->second);
    --m_addresses[it->second.address].peers;
    m_peers.erase(it);
}

void Service::caughtUp(double now) {
    for (PeerId id : m_greetingClockPending)
        if (auto it = m_peers.find(id); it != m_peers.end()) it->second.greetingFrom = now;
    m_greetingClockPending.clear();
}

void Service::turnAway(PeerId id, ErrorCode reason, const char* why) {
    ++m_stats.rejected;
    m_log.write(eng::LogLevel::Info, "turned away connections",
                "turned away a connection: " + std::string(why), m_now);
    m_outbox.disconnect(id, reason);
}

void Service::drop(Peer& peer, ErrorCode reason) {
    const PeerId id = peer.id;
    const std::string because(errorName(reason));
    m_log.write(eng::LogLevel::Info, "dropped peers (" + because + ")",
                "dropping peer " + std::to_string(id) + ": " + because, m_now);
    forgetPeer(id);  // `peer` is gone after this
    m_outbox.disconnect(id, reason);
}

bool Service::strike(Peer& peer, double now) {
    peer.strikes.add(now);
    if (int(peer.strikes.count(now)) > m_options.maxStrikes) {
        drop(peer, ErrorCode::RateLimited);
        return true;
    }
    return false;
}

void Service::refuse(Peer& peer, ErrorCode code, const std::string& text, double now) {
    ++m_stats.rejected;
    if (strike(peer, now)) return;
    sendTo(peer.id, ErrorReply{code, text});
}

void Service::peerMessage(PeerId id, Channel channel, std::span<const std::uint8_t> bytes, double now) {
    m_now = now;
    receive(id, channel, bytes, now);
    settleRefusals();
}

void Service::receive(PeerId id, Channel channel, std::span<const std::uint8_t> bytes, double now) {
    auto it = m_peers.find(id);
    if (it == m_peers.end()) return;
    Peer& peer = it->second;
    peer.lastHeard = now;
    ++m_stats.messagesIn;
    if (bytes.size() > Limits::kMaxClientMessage) {
        ++m_stats.rejected;
        drop(peer, ErrorCode::BadMessage);
        return;
    }
    // Over the rate: dropped unread, with at most one notice a second.
    TokenBucket& bucket = channel == kStreamChannel ? peer.stream : peer.control;
    if (!bucket.take(now)) {
        ++m_stats.dropped;
        // Extra poses are simply dropped (a stall on our side bunches them up, too); a flood
        // of control messages counts against the peer.
        if (channel != kStreamChannel && strike(peer, now)) return;
        if (now - peer.lastLimitNotice >= 1.0) {
            peer.lastLimitNotice = now;
            sendTo(peer.id, ErrorReply{ErrorCode::RateLimited, "too many messages"});
        }
        return;
    }
    std::string why;
    auto message = decode(bytes, Direction::ToServer, &why);
    if (!message) {
        refuse(peer, ErrorCode::BadMessage, why, now);
        return;
    }
    if (!peer.introduced && !std::holds_alternative<Hello>(*message)) {
        ++m_stats.rejected;
        drop(peer, ErrorCode::NotAllowed);
        return;
    }
    Request request{peer, channel, now};
    std::visit([&](auto& m) { dispatch(request, m); }, *message);
}

namespace {

// Room traffic a client sent before it heard that it left: harmless, and dropped quietly.
template <class M>
constexpr bool kMayCrossALeave =
    std::is_same_v<M, Stream> || std::is_same_v<M, Event> || std::is_same_v<M, Rpc>;

}  // namespace

template <class M>
void Service::dispatch(Request& r, M& m) {
    if constexpr (requires { on(r, m); }) {
        on(r, m);
    } else if constexpr (requires(Room & room) { on(r, room, m); }) {
        if (Room* room = roomOf(r.peer)) return on(r, *room, m);
        if constexpr (kMayCrossALeave<M>)
            ++m_stats.dropped;
        else
            refuse(r.peer, ErrorCode::NotAllowed, std::string(M::kKind.name) + " needs a room", r.now);
    } else {
        // Only server messages are left, which the decoder already refuses from clients.
        refuse(r.peer, ErrorCode::NotAllowed, std::string(M::kKind.name) + " not expected here", r.now);
    }
}

void Service::on(Request& r, Hello& m) {
    Peer& peer = r.peer;
    if (peer.introduced) return;  // a repeated hello changes nothing
    if (m.protocol != kProtocolVersion) return drop(peer, ErrorCode::VersionMismatch);
    if (!m.publicKey.empty() && m.publicKey.size() != kPublicKeyBytes)
        return drop(peer, ErrorCode::BadMessage);
    if (!knownRegion(m.region)) return drop(peer, ErrorCode::BadMessage);
    peer.introduced = true;
    peer.gameVersion = m.gameVersion;
    peer.region = m.region;
    peer.name = m.name;
    peer.lobby = lobbyKey(m.region, m.gameVersion);
    peer.publicKey = m.publicKey;
    sendTo(peer.id, Welcome{peer.region, std::int32_t(peer.id), m_keys.publicKey()});
    if (m_directory) {
        if (auto nodes = m_directory->nodes(); nodes != m_clusterNodes) {
            m_clusterNodes = std::move(nodes);
            tellNodes();  // news for everyone, this player included
        } else {
            tellNodes(peer.id);
        }
    }
}

void Service::on(Request&, Ping&) {}

void Service::on(Request& r, JoinLobby&) {
    Peer& peer = r.peer;
    if (peer.room) return refuse(peer, ErrorCode::NotAllowed, "leave the room first", r.now);
    Lobby& lobby = m_lobbies[peer.lobby];
    if (!peer.inLobby) {
        lobby.members.push_back(peer.id);
        peer.inLobby = true;
    }
    sendTo(peer.id, LobbyJoined{});
    sendRoomList(peer.lobby, lobby, peer.id);
}

void Service::on(Request& r, CreateRoom& m) {
    Peer& peer = r.peer;
    const double now = r.now;
    auto fail = [&](ErrorCode code, std::string text) {
        // A refused create or join is an ordinary answer, not abuse: the rate limits cover floods
        // and password guessing has its own.
        ++m_stats.rejected;
        sendTo(peer.id, JoinFailed{true, code, std::move(text)});
    };
    if (peer.room) return fail(ErrorCode::NotAllowed, "already in a room");
    if (int(peer.creates.count(now)) >= m_options.roomCreatesPerMinute)
        return fail(ErrorCode::RateLimited, "too many rooms created");
    if (m_directory && !hasRoomHere() && !m.placed) {
        // Another node makes it: the client asks there again, with the same request.
        if (auto node = m_directory->leastLoaded()) {
            sendTo(peer.id, Redirect{true, node->host, node->port});
            return;
        }
    }
    if (m_rooms.size() >= m_options.maxRooms) return fail(ErrorCode::TooManyRooms, "the service is full");
    Lobby& lobby = m_lobbies[peer.lobby];
    auto taken = [&](const std::string& name) {
        return lobby.rooms.count(name) || (m_directory && m_directory->find(peer.lobby, name));
    };
    if (m.name.empty()) {
        do
            m.name = "Room " + std::to_string(++m_generatedNames);
        while (taken(m.name));
    }
    if (taken(m.name)) return fail(ErrorCode::NameTaken, "a room of that name exists");
    keepPasswordOut(m.properties);
    std::erase(m.lobbyKeys, kPasswordProperty);
    // The request carries the player's whole table: keys set for an earlier room are gone.
    eng::net::Properties table;
    if (!mergeProperties(table, m.playerProperties))
        return fail(ErrorCode::BadMessage, "too many player properties");
    std::optional<PasswordHash> password;
    if (auto text = openPassword(peer, m.sealedPassword); !text) {
        return fail(ErrorCode::BadMessage, "the password could not be read");
    } else if (!text->empty()) {
        if (!m_passwordWork.take(now)) return fail(ErrorCode::RateLimited, "busy with passwords; try again");
        password = PasswordHash::make(*text);
        if (!password) return fail(ErrorCode::ServerFull, "no room for the password");
    }
    // Last, so a refused request leaves no claim behind: two nodes asked for one name at
    // once make one room.
    if (m_directory && !m_directory->claim(peer.lobby, m.name))
        return fail(ErrorCode::NameTaken, "a room of that name exists");
    peer.properties = std::move(table);
    peer.creates.add(now);
    enterRoom(peer, openRoom(lobby, peer.lobby, m, std::move(password)), true);
}

std::optional<std::string> Service::openPassword(Peer& peer, const Bytes& sealed) {
    if (sealed.empty()) return std::string();
    // The session keys are agreed only when a password comes: most sessions never need them.
    if (!peer.session) peer.session = SessionKeys::forServer(m_keys, peer.publicKey);
    if (!peer.session) return std::nullopt;
    return peer.session->open(sealed);
}

Service::Room& Service::openRoom(Lobby& lobby, const std::string& lobbyKey, CreateRoom& m,
                                 std::optional<PasswordHash> password) {
    const std::uint64_t id = m_nextRoom++;
    Room& room = m_rooms[id];
    room.id = id;
    room.name = m.name;
    room.lobby = lobbyKey;
    room.maxPlayers = m.maxPlayers;
    room.visible = m.visible;
    room.open = m.open;
    room.properties = std::move(m.properties);
    room.lobbyKeys = std::move(m.lobbyKeys);
    room.password = std::move(password);
    lobby.rooms.emplace(room.name, id);
    return room;
}

void Service::on(Request& r, JoinRoom& m) {
    Peer& peer = r.peer;
    const double now = r.now;
    auto fail = [&](ErrorCode code, std::string text) {
        ++m_stats.rejected;
        sendTo(peer.id, JoinFailed{false, code, std::move(text)});
    };
    if (peer.room) return fail(ErrorCode::NotAllowed, "already in a room");
    auto lit = m_lobbies.find(peer.lobby);
    if (lit == m_lobbies.end() || !lit->second.rooms.count(m.name)) {
        // Another node's room: what its list says is answered here, the rest (the password
        // too) by the node that holds it.
        auto remote = m_directory ? m_directory->find(peer.lobby, m.name) : std::nullopt;
        if (!remote) return fail(ErrorCode::RoomNotFound, "no such room");
        if (!remote->summary.open) return fail(ErrorCode::RoomClosed, "the room is closed");
        if (remote->summary.maxPlayers && remote->summary.playerCount >= remote->summary.maxPlayers)
            return fail(ErrorCode::RoomFull, "the room is full");
        sendTo(peer.id, Redirect{false, remote->node.host, remote->node.port});
        return;
    }
    auto rit = lit->second.rooms.find(m.name);
    Room& room = m_rooms.at(rit->second);
    if (!room.open) return fail(ErrorCode::RoomClosed, "the room is closed");
    if (room.maxPlayers && room.members.size() >= room.maxPlayers)
        return fail(ErrorCode::RoomFull, "the room is full");
    if (room.nextActor > kMaxActor) return fail(ErrorCode::RoomFull, "the room has seen too many players");
    if (room.password) {
        // Guesses count per session, per address and per room, so neither reconnecting nor
        // many sessions at once nor many machines buy more of them.
        if (!mayTryPassword(peer, room, now))
            return fail(ErrorCode::RateLimited, "too many password attempts");
        // A seal that does not open counts as a wrong guess, at no cost of a hash.
        const auto text = openPassword(peer, m.sealedPassword);
        const bool attempt = text && !text->empty();
        if (attempt && !m_passwordWork.take(now))
            return fail(ErrorCode::RateLimited, "busy with passwords; try again");
        if (!attempt || !room.password->matches(*text)) {
            peer.passwordFailures.add(now);
            m_addresses[peer.address].passwordFailures.add(now);
            room.passwordFailures.add(now);
            return fail(ErrorCode::WrongPassword, "wrong password");
        }
    }
    // The request carries the player's whole table: keys set for an earlier room are gone.
    eng::net::Properties table;
    if (!mergeProperties(table, m.playerProperties))
        return fail(ErrorCode::BadMessage, "too many player properties");
    peer.properties = std::move(table);
    enterRoom(peer, room, false);
}

void Service::on(Request& r, SetName& m) {
    r.peer.name = m.name;
    if (Room* room = roomOf(r.peer)) sendToRoom(*room, PlayerChanged{playerInfo(r.peer)});
}

void Service::on(Request& r, SetPlayerProperties& m) {
    if (!mergeProperties(r.peer.properties, m.properties))
        return refuse(r.peer, ErrorCode::BadMessage, "too many player properties", r.now);
    if (Room* room = roomOf(r.peer)) sendToRoom(*room, PlayerChanged{playerInfo(r.peer)});
}

void Service::on(Request& r, LeaveRoom&) {
    // Also answered outside a room: a leave sent while a join was on its way, which the
    // server refused, still needs its answer, or the client would wait for it for good.
    leaveRoom(r.peer);
    sendTo(r.peer.id, Left{});
}

void Service::on(Request& r, Room& room, SetRoom& m) {
    if (room.master != r.peer.actor)
        return refuse(r.peer, ErrorCode::NotAllowed, "only the master client changes the room", r.now);
    keepPasswordOut(m.properties);
    eng::net::Properties merged = room.properties;
    if (!mergeProperties(merged, m.properties))
        return refuse(r.peer, ErrorCode::BadMessage, "too many room properties", r.now);
    room.properties = std::move(merged);
    if (m.visible >= 0) room.visible = m.visible == 1;
    if (m.open >= 0) room.open = m.open == 1;
    sendToRoom(room, RoomChanged{room.visible, room.open, room.properties});
    announce(room);
}

void Service::on(Request& r, Room& room, LoadScene& m) {
    if (room.master != r.peer.actor)
        return refuse(r.peer, ErrorCode::NotAllowed, "only the master client changes the scene", r.now);
    room.scene = m.scene;
    m.epoch = ++room.sceneEpoch;
    // The cached objects lived in the old scene; a later joiner must not get them.
    room.cache.clear();
    relayToOthers(room, r.peer.actor, kReliableChannel, encode(m));
}

void Service::on(Request& r, Room& room, Instantiate& m) {
    const int actor = r.peer.actor;
    if (m.epoch != room.sceneEpoch) {
        // Made in the old scene by a client that had not heard of the change yet: that
        // object is already gone there, so nobody else gets it.
        ++m_stats.dropped;
        return;
    }
    for (auto id : m.viewIds)
        if (ownerOfView(id) != actor)
            return refuse(r.peer, ErrorCode::NotAllowed, "view id " + std::to_string(id) + " is not yours",
                          r.now);
    const auto mine = std::count_if(room.cache.begin(), room.cache.end(),
                                    [&](auto& e) { return e.actor == actor && e.creation; });
    if (std::size_t(mine) >= m_options.maxCreationsPerActor)
        return refuse(r.peer, ErrorCode::RateLimited, "too many networked creations", r.now);
    m.actor = actor;
    auto bytes = encode(m);
    relayToOthers(room, actor, kReliableChannel, bytes);
    room.cache.push_back(CacheEntry{actor, true, std::move(bytes)});
}

void Service::on(Request& r, Room& room, Rpc& m) {
    const int actor = r.peer.actor;
    if (m.epoch != room.sceneEpoch) {
        // Every receiver has left the scene it was meant for (scene views keep their ids
        // from map to map, so it would reach the wrong scene's object).
        ++m_stats.dropped;
        return;
    }
    m.actor = actor;
    auto bytes = encode(m);
    if (m.target == RpcTarget::MasterClient) {
        if (room.master != actor)
            for (auto& mem : room.members)
                if (mem.actor == room.master) {
                    const PeerId to[] = {mem.peer};
                    post(to, kReliableChannel, bytes);
                }
        return;
    }
    relayToOthers(room, actor, kReliableChannel, bytes);
    if (!m.buffered) return;
    const auto mine = std::count_if(room.cache.begin(), room.cache.end(),
                                    [&](auto& e) { return e.actor == actor && !e.creation; });
    if (std::size_t(mine) >= m_options.maxBufferedPerActor)
        return refuse(r.peer, ErrorCode::RateLimited, "too many buffered calls", r.now);
    room.cache.push_back(CacheEntry{actor, false, std::move(bytes)});
}

void Service::on(Request& r, Room& room, Event& m) {
    m.actor = r.peer.actor;
    relayToOthers(room, r.peer.actor, r.channel, encode(m));
}

void Service::on(Request& r, Room& room, Stream& m) {
    // Only the owner of a view speaks for it: the scene's views belong to the master client.
    const bool master = room.master == r.peer.actor;
    std::erase_if(m.entries, [&](const StreamEntry& e) {
        const int owner = ownerOfView(e.viewId);
        return owner == 0 ? !master : owner != r.peer.actor;
    });
    if (m.entries.empty()) return;
    m.actor = r.peer.actor;
    queueRelay(room, m);
    pace(r.peer, room, r.now);
}

bool Service::mayTryPassword(Peer& peer, Room& room, double now) {
    return int(peer.passwordFailures.count(now)) < m_options.passwordTriesPer10s &&
           int(m_addresses[peer.address].passwordFailures.count(now)) <
               m_options.passwordTriesPerAddressPer10s &&
           int(room.passwordFailures.count(now)) < m_options.passwordTriesPerRoomPer10s;
}

void Service::enterRoom(Peer& peer, Room& room, bool created) {
    leaveLobby(peer);
    peer.room = room.id;
    peer.actor = room.nextActor++;
    if (room.members.empty()) room.master = peer.actor;
    room.members.push_back(Member{peer.actor, peer.id});
    retimeRelays(room);

    Joined j;
    j.created = created;
    j.room = room.name;
    j.maxPlayers = room.maxPlayers;
    j.visible = room.visible;
    j.open = room.open;
    j.locked = room.password.has_value();
    j.properties = room.properties;
    j.scene = room.scene;
    j.actor = peer.actor;
    j.master = room.master;
    j.sceneEpoch = room.sceneEpoch;
    std::vector<PlayerInfo> players;
    for (auto& mem : room.members)
        players.push_back(playerInfo(m_peers.at(mem.peer)));
    // Players too many for the answer go just before it, in parts.
    const std::size_t budget = Limits::kMaxServerMessage - encodedSize(Message(j)) - kListOverhead;
    auto parts = splitList(std::move(players), Limits::kMaxServerMessage - kListOverhead, budget);
    j.players = std::move(parts.back());
    parts.pop_back();
    for (auto& part : parts)
        sendTo(peer.id, PlayerListPart{std::move(part)});
    sendTo(peer.id, j);
    relayToOthers(room, peer.actor, kReliableChannel, encode(PlayerJoined{playerInfo(peer)}));
    // The late joiner gets the room's objects and their buffered calls, in the order they came.
    const PeerId to[] = {peer.id};
    for (auto& entry : room.cache)
        post(to, kReliableChannel, entry.bytes);
    announce(room);
}

void Service::leaveRoom(Peer& peer) {
    Room* room = roomOf(peer);
    peer.room = 0;
    const int actor = std::exchange(peer.actor, 0);
    if (!room) return;
    // Updates held for it belong to the room it leaves.
    std::erase_if(m_relayDue, [&](const auto& due) { return due.first == peer.id; });
    peer.nextRelay = peer.relayInterval = 0;
    std::erase_if(room->members, [&](const Member& m) { return m.actor == actor; });
    retimeRelays(*room);
    // Its objects leave with it, on every client and for later joiners.
    std::erase_if(room->cache, [&](const CacheEntry& e) { return e.actor == actor; });
    if (room->members.empty()) {
        markDirty(room->lobby);
        if (m_directory) m_directory->withdraw(room->lobby, room->name);
        if (auto lit = m_lobbies.find(room->lobby); lit != m_lobbies.end())
            lit->second.rooms.erase(room->name);
        m_rooms.erase(room->id);
        return;
    }
    announce(*room);
    relayToOthers(*room, 0, kReliableChannel, encode(PlayerLeft{actor}));
    if (room->master == actor) {
        // The longest-staying player takes over.
        room->master = std::min_element(room->members.begin(), room->members.end(), [](auto& a, auto& b) {
                           return a.actor < b.actor;
                       })->actor;
        relayToOthers(*room, 0, kReliableChannel, encode(MasterChanged{room->master}));
    }
}

void Service::leaveLobby(Peer& peer) {
    if (!peer.inLobby) return;
    peer.inLobby = false;
    if (auto it = m_lobbies.find(peer.lobby); it != m_lobbies.end()) std::erase(it->second.members, peer.id);
}

bool Service::mergeProperties(eng::net::Properties& into, const eng::net::Properties& changes) const {
    eng::net::Properties result = into;
    for (auto& [k, v] : changes) {
        if (v.isNil())
            result.erase(k);
        else
            result[k] = v;
    }
    if (result.size() > Limits::kMaxProperties) return false;
    into = std::move(result);
    return true;
}

Service::Room* Service::roomOf(const Peer& peer) {
    if (!peer.room) return nullptr;
    auto it = m_rooms.find(peer.room);
    return it == m_rooms.end() ? nullptr : &it->second;
}

eng::net::PlayerInfo Service::playerInfo(const Peer& peer) const {
    return PlayerInfo{peer.actor, peer.name, peer.properties};
}

void Service::sendTo(PeerId peer, const Message& message) {
    const PeerId to[] = {peer};
    post(to, channelOf(message), encode(message));
}

void Service::post(std::span<const PeerId> to, Channel channel, const std::vector<std::uint8_t>& bytes) {
    if (to.empty()) return;
    m_stats.messagesOut += to.size();
    m_stats.bytesOut += bytes.size() * to.size();
    const std::size_t before = m_refused.size();
    m_outbox.send(to, channel, bytes, m_refused);
    if (channel == kStreamChannel && m_refused.size() > before) {
        // A pose that does not go is like one lost on the way: the next one replaces it.
        m_stats.dropped += m_refused.size() - before;
        m_refused.resize(before);
    }
}

void Service::settleRefusals() {
    while (!m_refused.empty()) {
        for (PeerId id : std::exchange(m_refused, {}))
            if (auto it = m_peers.find(id); it != m_peers.end()) {
                m_log.write(
                    eng::LogLevel::Warning, "refused sends",
                    "the transport refused a message for peer " + std::to_string(id) + "; letting it go",
                    m_now);
                drop(it->second, ErrorCode::None);
            }
    }
}

void Service::sendToRoom(Room& room, const Message& message) {
    relayToOthers(room, 0, channelOf(message), encode(message));
}

void Service::relayToOthers(Room& room, int exceptActor, Channel channel,
                            const std::vector<std::uint8_t>& bytes) {
    PeerId to[256];
    std::size_t n = 0;
    std::vector<PeerId> many;
    for (auto& m : room.members) {
        if (m.actor == exceptActor) continue;
        if (n < std::size(to))
            to[n++] = m.peer;
        else
            many.push_back(m.peer);
    }
    post(std::span<const PeerId>(to, n), channel, bytes);
    post(many, channel, bytes);
}

void Service::queueRelay(Room& room, const Stream& update) {
    const auto index = std::uint32_t(m_relayUpdates.size());
    m_relayUpdates.push_back(std::uint32_t(m_relayBytes.size()));
    appendBatchedStream(update, m_relayBytes);
    for (auto& m : room.members)
        if (m.actor != update.actor) m_relayDue.emplace_back(m.peer, index);  // never one's own
}

void Service::pace(Peer& peer, const Room& room, double now) {
    const int ticks = int(m_paceCircle.size());  // room ticks in a period
    if (ticks == 0) return;
    auto& p = peer.pacing;
    if (p.ignore > 0) {
        --p.ignore;
        return;
    }
    // The transport sends on a fixed grid of ticks (multiples of the tick from its clock's
    // start), so the send tick a pose goes out in says when it came, whatever the time it was
    // read at (a busy tick's reading may run past the next one's start). The rooms' own ticks
    // are spread over the period, so the server's load is too.
    const std::int64_t at = m_nextRelayTick;
    const int roomTick = int(room.id % std::uint64_t(ticks));
    const int onCircle = int(((at - roomTick) % ticks + ticks) % ticks);
    // Ticks late, within half a period either way.
    const int late = onCircle >= (ticks + 1) / 2 ? onCircle - ticks : onCircle;
    if (p.poses++ == 0) p.first = now;
    p.last = now;
    p.cos += m_paceCircle[std::size_t(onCircle)][0];
    p.sin += m_paceCircle[std::size_t(onCircle)][1];
    p.widest = std::max(p.widest, std::abs(late));
    constexpr int kPosesJudged = 8;
    if (p.poses < kPosesJudged) return;
    const auto seen = std::exchange(p, {});
    // Only a player that streams at the room's cadence can be kept in step with it.
    const double cadence = (seen.last - seen.first) / (seen.poses - 1);
    if (cadence < 0.75 * m_options.pacePeriod || cadence > 1.33 * m_options.pacePeriod) return;
    // The average lateness on the circle of the period (a player straddling its half-way point
    // is half a period out, not in step on average).
    const double lateTicks = std::atan2(seen.sin, seen.cos) * ticks / kTurn;
    // A player whose sending jitters over several ticks (a game that sends on its frames) is
    // left alone unless it is off by half a tick or more; one that sends on time but sits on
    // the edge of its room's tick is moved in by what spills over.
    const bool off = std::abs(lateTicks) >= 0.5 || (std::abs(lateTicks) >= 0.2 && seen.widest <= 1);
    if (!off) return;
    sendTo(peer.id, Pace{std::int32_t(std::lround(-lateTicks * m_options.sendInterval * 1e6))});
    p.ignore = 2;  // those already on their way when it hears
}

double Service::relayInterval(const Room& room) const {
    const double tick = m_options.sendInterval;
    if (m_options.maxRelayInterval <= tick) return tick;
    const double grown =
        tick * std::max(1.0, double(std::max<std::size_t>(room.members.size(), 1) - 1) / 4.0);
    return std::min(grown, m_options.maxRelayInterval);
}

void Service::retimeRelays(const Room& room) {
    const double interval = relayInterval(room);
    for (auto& m : room.members)
        if (auto it = m_peers.find(m.peer); it != m_peers.end()) it->second.relayInterval = interval;
}

void Service::flushRelays(double now) {
    if (m_options.sendInterval > 0)
        m_nextRelayTick = std::int64_t(std::floor(now / m_options.sendInterval)) + 1;
    // Each recipient's updates in the order they came (their indices grow with it), as many to
    // a datagram as fit one.
    std::sort(m_relayDue.begin(), m_relayDue.end());
    m_relayUpdates.push_back(std::uint32_t(m_relayBytes.size()));  // where the last one ends
    auto& batch = m_batchUpdates;
    batch.clear();
    m_relayHeld.clear();
    std::size_t bytes = 0;
    std::size_t batchStart = 0;  // where the batch's updates are in m_relayDue
    Peer* peer = nullptr;
    bool hold = false;
    double interval = m_options.sendInterval;
    for (std::size_t i = 0; i < m_relayDue.size(); ++i) {
        const auto [to, index] = m_relayDue[i];
        if (i == 0 || m_relayDue[i - 1].first != to) {
            auto it = m_peers.find(to);
            peer = it == m_peers.end() ? nullptr : &it->second;  // gone since the update came
            interval = peer ? std::max(peer->relayInterval, m_options.sendInterval) : m_options.sendInterval;
            hold = peer && interval > m_options.sendInterval && now < peer->nextRelay;
            batchStart = i;
        }
        if (!peer) continue;
        const std::span<const std::uint8_t> update(m_relayBytes.data() + m_relayUpdates[index],
                                                   m_relayUpdates[index + 1] - m_relayUpdates[index]);
        if (!batch.empty() &&
            (batch.size() == Limits::kMaxBatchedStreams ||
             streamBatchOverhead(bytes + update.size()) + bytes + update.size() > Limits::kMaxBatchBytes)) {
            sendBatch(to, batch);  // a full datagram goes at once
            batch.clear();
            bytes = 0;
            batchStart = i;
        }
        batch.push_back(update);
        bytes += update.size();
        if (i + 1 == m_relayDue.size() || m_relayDue[i + 1].first != to) {
            if (hold) {
                m_relayHeld.insert(m_relayHeld.end(), m_relayDue.begin() + std::ptrdiff_t(batchStart),
                                   m_relayDue.begin() + std::ptrdiff_t(i + 1));
            } else {
                sendBatch(to, batch);
                peer->nextRelay = now + interval;
            }
            batch.clear();
            bytes = 0;
        }
    }
    keepHeldRelays();
    settleRefusals();
}

void Service::keepHeldRelays() {
    m_heldBytes.clear();
    m_heldUpdates.clear();
    if (!m_relayHeld.empty()) {
        // The kept updates are numbered anew in the order they came, so each recipient's stay
        // in order among themselves and before anything that comes later.
        constexpr std::uint32_t kUnused = UINT32_MAX;
        auto& renumbered = m_heldRenumbered;
        renumbered.assign(m_relayUpdates.size() - 1, kUnused);
        for (auto& held : m_relayHeld)
            renumbered[held.second] = 0;
        for (std::uint32_t old = 0; old < renumbered.size(); ++old) {
            if (renumbered[old] == kUnused) continue;
            renumbered[old] = std::uint32_t(m_heldUpdates.size());
            m_heldUpdates.push_back(std::uint32_t(m_heldBytes.size()));
            m_heldBytes.insert(m_heldBytes.end(), m_relayBytes.begin() + m_relayUpdates[old],
                               m_relayBytes.begin() + m_relayUpdates[old + 1]);
        }
        for (auto& held : m_relayHeld)
            held.second = renumbered[held.second];
    }
    std::swap(m_relayDue, m_relayHeld);
    std::swap(m_relayUpdates, m_heldUpdates);
    std::swap(m_relayBytes, m_heldBytes);
    m_relayHeld.clear();
}

void Service::sendBatch(PeerId to, std::span<const std::span<const std::uint8_t>> updates) {
    const PeerId one[] = {to};
    encodeStreamBatch(updates, m_batchBytes);
    post(one, kStreamChannel, m_batchBytes);
}

void Service::markDirty(const std::string& lobby) {
    if (auto it = m_lobbies.find(lobby); it != m_lobbies.end()) it->second.dirty = true;
}

void Service::announce(const Room& room) {
    markDirty(room.lobby);
    if (m_directory) m_directory->publish(room.lobby, summaryOf(room));
}

RoomSummary Service::summaryOf(const Room& r) const {
    RoomSummary s{r.name, int(r.members.size()), r.maxPlayers, r.visible, r.open, r.password.has_value(), {}};
    for (auto& key : r.lobbyKeys)
        if (auto p = r.properties.find(key); p != r.properties.end()) s.properties.emplace(key, p->second);
    return s;
}

bool Service::hasRoomHere() const {
    return m_rooms.size() < m_options.maxRooms &&
           double(m_peers.size()) < m_options.placementShare * double(m_options.maxPeers);
}

// Where the cluster's nodes are, to one peer or (0) to every introduced one: a player whose
// node goes away reconnects to another of them.
void Service::tellNodes(PeerId only) {
    eng::net::ClusterNodes m;
    for (auto& n : m_clusterNodes)
        if (m.nodes.size() < eng::net::Limits::kMaxClusterNodes) m.nodes.push_back({n.host, n.port});
    if (only) return sendTo(only, m);
    const auto bytes = eng::net::encode(m);
    std::vector<PeerId> to;
    for (auto& [id, p] : m_peers)
        if (p.introduced) to.push_back(id);
    post(to, eng::net::kReliableChannel, bytes);
}

void Service::setDirectory(Directory* directory) {
    m_directory = directory;
    m_directoryVersion = directory ? directory->version() - 1 : 0;  // the lists are rebuilt
    for (auto& [key, lobby] : m_lobbies) {
        lobby.dirty = true;
        if (!directory) continue;
        for (auto& [name, id] : lobby.rooms)
            directory->publish(key, summaryOf(m_rooms.at(id)));
    }
}

void Service::sendRoomList(const std::string& key, Lobby& lobby, PeerId only) {
    std::vector<RoomSummary> rooms;
    for (auto& [name, id] : lobby.rooms) {
        const Room& r = m_rooms.at(id);
        if (!r.visible) continue;  // hidden rooms are not offered
        if (rooms.size() >= Limits::kMaxListedRooms) break;
        rooms.push_back(summaryOf(r));
    }
    if (m_directory) {
        // The other nodes' rooms, in the same name order; a name this node holds is its own.
        for (auto& remote : m_directory->rooms(key)) {
            if (!remote.summary.visible || lobby.rooms.count(remote.summary.name)) continue;
            if (rooms.size() >= Limits::kMaxListedRooms) break;
            rooms.push_back(std::move(remote.summary));
        }
        std::stable_sort(rooms.begin(), rooms.end(), [](auto& a, auto& b) { return a.name < b.name; });
    }
    // A list over the clients' message limit would be refused by every one of them, so a long
    // list (rooms with bulky listed properties) goes in parts, the RoomList last.
    const std::size_t budget = Limits::kMaxServerMessage - kListOverhead;
    auto parts = splitList(std::move(rooms), budget, budget);
    const PeerId one[] = {only};
    const std::span<const PeerId> to =
        only ? std::span<const PeerId>(one) : std::span<const PeerId>(lobby.members);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        post(to, kReliableChannel, encode(RoomListPart{std::move(parts[i])}));
    post(to, kReliableChannel, encode(RoomList{std::move(parts.back())}));
}

void Service::tick(double now) {
    m_now = now;
    m_log.tick(now);
    std::vector<std::pair<PeerId, ErrorCode>> late;
    for (auto& [id, p] : m_peers) {
        if (!p.introduced && ((p.greetingFrom >= 0 && now - p.greetingFrom > m_options.helloTimeout) ||
                              now - p.connectedAt > 3 * m_options.helloTimeout))
            late.emplace_back(id, ErrorCode::NotAllowed);
        else if (now - p.lastHeard > m_options.idleTimeout)
            late.emplace_back(id, ErrorCode::None);
    }
    for (auto& [id, reason] : late)
        if (auto it = m_peers.find(id); it != m_peers.end()) drop(it->second, reason);
    if (now - m_lastAddressSweep >= 1.0) {
        m_lastAddressSweep = now;
        m_addresses.forgetIdle(now);
    }

    if (m_directory) {
        m_directory->reportLoad(m_peers.size(), m_options.maxPeers, hasRoomHere());
        if (const auto version = m_directory->version(); version != m_directoryVersion) {
            m_directoryVersion = version;
            for (auto& [key, lobby] : m_lobbies)
                lobby.dirty = true;
            if (auto nodes = m_directory->nodes(); nodes != m_clusterNodes) {
                m_clusterNodes = std::move(nodes);
                tellNodes();
            }
        }
    }
    for (auto it = m_lobbies.begin(); it != m_lobbies.end();) {
        Lobby& lobby = it->second;
        if (lobby.dirty && now - lobby.lastSent >= m_options.roomListInterval) {
            lobby.dirty = false;
            lobby.lastSent = now;
            if (!lobby.members.empty()) sendRoomList(it->first, lobby);
        }
        if (lobby.rooms.empty() && lobby.members.empty())
            it = m_lobbies.erase(it);
        else
            ++it;
    }
    settleRefusals();
}

Service::Stats Service::stats() const {
    Stats s = m_stats;
    s.peers = m_peers.size();
    s.rooms = m_rooms.size();
    s.lobbies = m_lobbies.size();
    return s;
}

std::optional<Service::RoomView> Service::findRoom(std::string_view region, std::string_view gameVersion,
                                                   std::string_view name) const {
    auto lit = m_lobbies.find(lobbyKey(region, gameVersion));
    if (lit == m_lobbies.end()) return std::nullopt;
    auto rit = lit->second.rooms.find(name);
    if (rit == lit->second.rooms.end()) return std::nullopt;
    const Room& r = m_rooms.at(rit->second);
    return RoomView{r.name,    r.scene, int(r.members.size()),  r.master,
                    r.visible, r.open,  r.password.has_value(), r.cache.size()};
}

}  // namespace server
