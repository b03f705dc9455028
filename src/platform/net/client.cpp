#include "platform/net/client.hpp"

#include <algorithm>
#include <chrono>
#include <deque>

#include <enet/enet.h>

#include "platform/core/log.hpp"
#include "platform/net/enet_library.hpp"

namespace eng::net {
namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr double kKeepAliveSeconds = 20.0;
constexpr enet_uint32 kPeerTimeoutMinimumMs = 5000, kPeerTimeoutMaximumMs = 10000;

Player toPlayer(const PlayerInfo& info, int localActor, int master) {
    return Player{info.actor, info.name, info.properties, info.actor == localActor, info.actor == master};
}

}  // namespace

struct Client::Incoming {
    enum class Kind { Message, Disconnected } kind = Kind::Message;
    Message message;
    DisconnectCause cause = DisconnectCause::None;
};

struct Client::Impl {
    EnetLibrary library;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::deque<Incoming> inbox;
    double connectDeadline = 0, lastSend = 0;
    bool transportUp = false, disconnectRequested = false, probing = false;
    std::string address;
    std::uint16_t port = 0;
    std::string connectRegion;
    Stats stats;

    ~Impl() {
        if (peer) enet_peer_reset(peer);
        if (host) enet_host_destroy(host);
    }
};

std::string_view stateName(ClientState state) {
    switch (state) {
        case ClientState::Disconnected:
            return "disconnected";
        case ClientState::Connecting:
            return "connecting";
        case ClientState::ConnectedToMaster:
            return "connected";
        case ClientState::Joining:
            return "joining";
        case ClientState::InRoom:
            return "in room";
        case ClientState::Leaving:
            return "leaving";
        case ClientState::Disconnecting:
            return "disconnecting";
    }
    return "?";
}

std::string_view causeName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "none";
        case DisconnectCause::ClientRequest:
            return "client request";
        case DisconnectCause::ConnectFailed:
            return "connect failed";
        case DisconnectCause::ServerClosed:
            return "server closed";
        case DisconnectCause::Timeout:
            return "timeout";
        case DisconnectCause::Refused:
            return "refused";
    }
    return "?";
}

Client::Client(ServiceSettings settings)
    : m_settings(std::move(settings)), m_impl(std::make_unique<Impl>()) {}

Client::~Client() {
    // A polite goodbye so the server frees the seat at once instead of waiting for a timeout.
    if (m_impl->peer && m_impl->transportUp) {
        enet_peer_disconnect_now(m_impl->peer, 0);
        m_impl->peer = nullptr;
    }
    m_impl.reset();
    m_localServer.reset();
}

bool Client::isConnected() const {
    return m_state == ClientState::ConnectedToMaster || m_state == ClientState::Joining ||
           m_state == ClientState::InRoom || m_state == ClientState::Leaving;
}

std::string Client::region() const {
    return isConnected() ? m_region : std::string("none");
}

bool Client::connectUsingSettings(std::string_view gameVersion) {
    return startConnect(m_settings.region, gameVersion);
}

bool Client::connectToRegion(std::string_view region, std::string_view gameVersion) {
    if (!knownRegion(region)) {
        Log::warn("net", "connect: unknown region '" + std::string(region) + "'");
        return false;
    }
    return startConnect(std::string(region), gameVersion);
}

bool Client::startConnect(const std::string& region, std::string_view gameVersion) {
    if (gameVersion.size() > Limits::kMaxGameVersion) {
        Log::warn("net", "connect: game version too long");
        return false;
    }
    if (isConnected() && m_region == region && m_gameVersion == gameVersion) {
        // Already there: report it again, so a new menu learns that it is connected.
        if (m_state == ClientState::ConnectedToMaster) queueLocal(Welcome{region, 0});
        return true;
    }
    if (m_state == ClientState::Connecting || m_state == ClientState::Disconnecting) return false;
    if (isConnected()) dropConnection(DisconnectCause::None);

    m_gameVersion = std::string(gameVersion);
    m_region = region;
    if (m_offline) {
        m_state = ClientState::Connecting;
        queueLocal(Welcome{region, 0});
        return true;
    }
    auto& im = *m_impl;
    if (!im.library.ok()) return false;
    if (!im.host) {
        im.host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        if (!im.host) {
            Log::error("net", "connect: could not open a client socket");
            return false;
        }
        im.host->maximumPacketSize = Limits::kMaxServerMessage;
    }
    im.address = m_settings.address;
    im.port = m_settings.port;
    if (m_localServer) {
        im.address = "127.0.0.1";
        im.port = m_localServer->port();
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, im.address.c_str()) != 0) {
        Log::warn("net", "connect: cannot resolve '" + im.address + "'");
        return false;
    }
    address.port = im.port;
    im.peer = enet_host_connect(im.host, &address, kChannelCount, kProtocolVersion);
    if (!im.peer) {
        Log::error("net", "connect: no free peer slot");
        return false;
    }
    im.probing = !m_localServer && m_localServerFactory && m_settings.embeddedServer &&
                 isLoopbackAddress(m_settings.address);
    const double wait = im.probing ? m_settings.loopbackProbeTimeout : m_settings.connectTimeout;
    enet_peer_timeout(im.peer, 0, enet_uint32(wait * 1000), enet_uint32(wait * 1000));
    im.connectDeadline = nowSeconds() + wait;
    im.transportUp = false;
    im.disconnectRequested = false;
    im.connectRegion = region;
    m_state = ClientState::Connecting;
    return true;
}

void Client::disconnect() {
    auto& im = *m_impl;
    if (m_state == ClientState::Disconnected || m_state == ClientState::Disconnecting) return;
    if (m_offline || !im.peer) {
        m_state = ClientState::Disconnecting;
        Incoming item;
        item.kind = Incoming::Kind::Disconnected;
        item.cause = DisconnectCause::ClientRequest;
        im.inbox.push_back(std::move(item));
        return;
    }
    im.disconnectRequested = true;
    if (im.transportUp) {
        enet_peer_disconnect(im.peer, 0);
        m_state = ClientState::Disconnecting;
    } else {
        enet_peer_reset(im.peer);
        im.peer = nullptr;
        m_state = ClientState::Disconnecting;
        Incoming item;
        item.kind = Incoming::Kind::Disconnected;
        item.cause = DisconnectCause::ClientRequest;
        im.inbox.push_back(std::move(item));
    }
}

// Ends the connection at once, without a notification (switching to another connection).
void Client::dropConnection(DisconnectCause) {
    auto& im = *m_impl;
    if (im.peer) {
        if (im.transportUp)
            enet_peer_disconnect_now(im.peer, 0);
        else
            enet_peer_reset(im.peer);
        im.peer = nullptr;
    }
    im.transportUp = false;
    im.inbox.clear();
    m_state = ClientState::Disconnected;
    m_room.reset();
    m_inLobby = false;
    m_roomList.clear();
    m_localActor = 0;
}

void Client::setOfflineMode(bool offline) {
    if (offline == m_offline) return;
    if (offline && isConnected()) dropConnection(DisconnectCause::None);
    m_offline = offline;
    if (offline) {
        m_state = ClientState::Connecting;
        queueLocal(Welcome{m_region.empty() ? m_settings.region : m_region, 0});
    } else if (m_state != ClientState::Disconnected) {
        m_room.reset();
        m_state = ClientState::Disconnected;
    }
}

void Client::setNickName(std::string_view name) {
    std::size_t keep = std::min(name.size(), Limits::kMaxPlayerName);
    if (keep < name.size()) {
        // Cut before a whole character, so other players never get half of one.
        while (keep > 0 && (std::uint8_t(name[keep]) & 0xC0) == 0x80)
            --keep;
        Log::warn("net", "player name cut to " + std::to_string(keep) + " bytes");
    }
    m_nickName = std::string(name.substr(0, keep));
    if (m_offline) {
        if (m_room)
            for (auto& p : m_room->players)
                if (p.isLocal) p.nickName = m_nickName;
        return;
    }
    // Once the greeting is out (even before the welcome is delivered) only a change reaches
    // the server; before that the greeting carries the name.
    if (m_impl->transportUp) send(SetName{m_nickName});
}

void Client::setLocalPlayerProperties(const Properties& properties) {
    for (auto& [k, v] : properties) {
        if (v.isNil())
            m_localProperties.erase(k);
        else
            m_localProperties[k] = v;
    }
    if (inRoom() && !m_offline) send(SetPlayerProperties{properties});
}

bool Client::joinLobby() {
    if (m_state != ClientState::ConnectedToMaster) return false;
    // A scene loaded on the way back to the lobby (the menu after leaving) is nobody's room
    // scene; only one loaded around a later create request is.
    m_pendingScene.clear();
    if (m_offline) {
        queueLocal(LobbyJoined{});
        queueLocal(RoomList{});
        return true;
    }
    return send(JoinLobby{});
}

bool Client::createRoom(std::string_view name, RoomOptions options) {
    if (m_state != ClientState::ConnectedToMaster) {
        Log::warn("net", "createRoom: not connected (" + std::string(stateName(m_state)) + ")");
        return false;
    }
    CreateRoom m;
    m.name = std::string(name);
    m.maxPlayers = options.maxPlayers;
    m.visible = options.isVisible;
    m.open = options.isOpen;
    m.password = options.password;
    if (auto it = options.customRoomProperties.find(kPasswordProperty);
        it != options.customRoomProperties.end()) {
        if (m.password.empty()) m.password = it->second.asString();
        options.customRoomProperties.erase(it);
    }
    std::erase(options.customRoomPropertiesForLobby, std::string(kPasswordProperty));
    m.properties = std::move(options.customRoomProperties);
    m.lobbyKeys = std::move(options.customRoomPropertiesForLobby);
    m.playerProperties = m_localProperties;
    std::string why;
    if (m.name.size() > Limits::kMaxRoomName || m.password.size() > Limits::kMaxPassword ||
        m.lobbyKeys.size() > Limits::kMaxProperties || !validProperties(m.properties, &why) ||
        !validProperties(m.playerProperties, &why)) {
        Log::warn("net", "createRoom: options out of limits " + why);
        return false;
    }
    if (m_offline) {
        offlineRequest(m);
        return true;
    }
    if (!send(m)) return false;
    m_state = ClientState::Joining;
    return true;
}

bool Client::joinRoom(std::string_view name, std::string_view password) {
    if (m_state != ClientState::ConnectedToMaster) {
        Log::warn("net", "joinRoom: not connected (" + std::string(stateName(m_state)) + ")");
        return false;
    }
    if (name.empty() || name.size() > Limits::kMaxRoomName || password.size() > Limits::kMaxPassword ||
        !validProperties(m_localProperties)) {
        Log::warn("net", "joinRoom: request out of limits");
        return false;
    }
    JoinRoom m{std::string(name), std::string(password), m_localProperties};
    if (m_offline) {
        offlineRequest(m);
        return true;
    }
    if (!send(m)) return false;
    m_state = ClientState::Joining;
    return true;
}

bool Client::leaveRoom(bool becomeInactive) {
    if (m_state != ClientState::InRoom && m_state != ClientState::Joining) return false;
    m_pendingScene.clear();
    if (m_offline) {
        queueLocal(Left{});
        m_state = ClientState::Leaving;
        return true;
    }
    // Rejoining as the same actor is not offered, so an inactive seat is simply freed.
    if (!send(LeaveRoom{becomeInactive})) return false;
    m_state = ClientState::Leaving;
    return true;
}

bool Client::isMasterClient() const {
    if (!m_room) return false;
    return m_room->masterClient == m_localActor;
}

const Player* Client::player(int actor) const {
    if (!m_room) return nullptr;
    for (auto& p : m_room->players)
        if (p.actorNumber == actor) return &p;
    return nullptr;
}

bool Client::setRoomVisible(bool visible) {
    if (!inRoom() || !isMasterClient()) return false;
    if (m_offline) {
        m_room->isVisible = visible;
        return true;
    }
    SetRoom m;
    m.visible = visible ? 1 : 0;
    return send(m);
}

bool Client::setRoomOpen(bool open) {
    if (!inRoom() || !isMasterClient()) return false;
    if (m_offline) {
        m_room->isOpen = open;
        return true;
    }
    SetRoom m;
    m.open = open ? 1 : 0;
    return send(m);
}

bool Client::setRoomProperties(const Properties& properties) {
    if (!inRoom() || !isMasterClient() || !validProperties(properties)) return false;
    if (m_offline) {
        for (auto& [k, v] : properties)
            m_room->customProperties[k] = v;
        return true;
    }
    SetRoom m;
    m.properties = properties;
    return send(m);
}

void Client::setRoomScene(std::string_view scene) {
    if (!m_syncScene || scene.empty() || scene.size() > Limits::kMaxSceneName) return;
    if (inRoom()) {
        if (!isMasterClient()) {
            Log::debug("net", "only the master client sets the room's scene");
            return;
        }
        m_room->scene = std::string(scene);
        // The server counts the change the same way when it gets it (the channel is ordered).
        if (!m_offline && send(LoadScene{std::string(scene)})) ++m_sceneEpoch;
    } else {
        m_pendingScene = std::string(scene);
    }
}

std::int32_t Client::allocateViewId() {
    if (!inRoom()) return 0;
    if (m_nextView >= kViewsPerActor) {
        Log::error("net", "out of network view ids for this player");
        return 0;
    }
    return m_localActor * kViewsPerActor + m_nextView++;
}

bool Client::instantiate(const InstantiateInfo& info) {
    if (!inRoom()) return false;
    if (m_offline) return true;
    Instantiate m{0, info.prefab, info.position, info.rotation, info.group, info.viewIds, m_sceneEpoch};
    return send(m);
}

bool Client::rpc(std::int32_t viewId, std::string_view method, const ValueArray& args, RpcTarget target,
                 bool buffered) {
    if (!inRoom()) return false;
    std::string why;
    if (method.empty() || method.size() > Limits::kMaxMethodName || args.size() > Limits::kMaxArgs ||
        !validContent(Value(args), &why)) {
        Log::warn("net", "rpc '" + std::string(method) + "': out of limits " + why);
        return false;
    }
    const bool runHere = target == RpcTarget::All || (target == RpcTarget::MasterClient && isMasterClient());
    bool sent = true;
    if (!m_offline && (target != RpcTarget::MasterClient || !isMasterClient() || buffered))
        sent = send(Rpc{0, viewId, std::string(method), args, target, buffered, m_sceneEpoch});
    if (runHere && m_listener) m_listener->onRpc(m_localActor, viewId, std::string(method), args);
    return sent;
}

bool Client::raiseEvent(std::uint8_t code, const Value& content, bool reliable) {
    if (!inRoom()) return false;
    // Checked as the server will check it: a refused event would count against this client.
    if (std::string why; !validContent(content, &why)) {
        Log::warn("net", "event " + std::to_string(code) + ": content not sent, " + why);
        return false;
    }
    if (m_offline) return true;
    return send(Event{0, code, content}, reliable);
}

int Client::addEventReceiver(EventReceiver receiver) {
    m_eventReceivers.emplace_back(m_nextReceiverId, std::move(receiver));
    return m_nextReceiverId++;
}

void Client::removeEventReceiver(int id) {
    for (auto& [rid, r] : m_eventReceivers)
        if (rid == id) r = nullptr;  // compacted after delivery, so removal inside a receiver is safe
}

bool Client::sendStream(std::vector<StreamEntry> entries) {
    if (!inRoom() || entries.empty()) return false;
    if (m_offline) return true;
    if (entries.size() > Limits::kMaxStreamEntries) entries.resize(Limits::kMaxStreamEntries);
    return send(Stream{0, std::move(entries)}, false);
}

bool Client::send(const Message& message, bool reliable) {
    auto& im = *m_impl;
    if (!im.peer || !im.transportUp) return false;
    auto bytes = encode(message);
    if (bytes.size() > Limits::kMaxClientMessage) {
        Log::warn("net", std::string(messageName(message)) + " too large to send (" +
                             std::to_string(bytes.size()) + " bytes)");
        return false;
    }
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet || enet_peer_send(im.peer, reliable ? kReliableChannel : kStreamChannel, packet) != 0) {
        if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
        return false;
    }
    im.stats.sentBytes += bytes.size();
    ++im.stats.sentMessages;
    im.lastSend = nowSeconds();
    return true;
}

void Client::queueLocal(Message message) {
    Incoming item;
    item.message = std::move(message);
    m_impl->inbox.push_back(std::move(item));
}

// Offline rooms: answer as the server would, with this client the only member.
void Client::offlineRequest(const Message& message) {
    Joined j;
    j.actor = 1;
    j.master = 1;
    if (auto* c = std::get_if<CreateRoom>(&message)) {
        j.created = true;
        j.room = c->name.empty() ? "offline room" : c->name;
        j.maxPlayers = c->maxPlayers;
        j.visible = c->visible;
        j.open = c->open;
        j.locked = !c->password.empty();
        j.properties = c->properties;
    } else if (auto* r = std::get_if<JoinRoom>(&message)) {
        j.room = r->name;
    }
    j.players.push_back(PlayerInfo{1, m_nickName, m_localProperties});
    m_state = ClientState::Joining;
    queueLocal(std::move(j));
}

std::size_t Client::pendingNotifications() const {
    return m_impl->inbox.size();
}

Client::Stats Client::stats() const {
    return m_impl->stats;
}

void Client::poll() {
    if (m_polling) return;  // a notification handler polling again would reorder delivery
    m_polling = true;
    auto& im = *m_impl;
    const double now = nowSeconds();

    if (im.host) {
        ENetEvent ev;
        while (im.host && enet_host_service(im.host, &ev, 0) > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    if (ev.peer != im.peer) break;
                    im.transportUp = true;
                    im.probing = false;
                    enet_peer_timeout(im.peer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
                    send(Hello{kProtocolVersion, m_gameVersion, im.connectRegion, m_nickName});
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    im.stats.receivedBytes += ev.packet->dataLength;
                    ++im.stats.receivedMessages;
                    std::string why;
                    auto msg = decode(std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength),
                                      Direction::ToClient, &why);
                    enet_packet_destroy(ev.packet);
                    if (!msg) {
                        ++im.stats.rejected;
                        Log::warn("net", "ignored a malformed message from the server: " + why);
                        break;
                    }
                    queueLocal(std::move(*msg));
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    if (ev.peer != im.peer) break;
                    const bool wasUp = im.transportUp;
                    im.peer = nullptr;
                    im.transportUp = false;
                    if (!wasUp && im.probing) {
                        im.connectDeadline = 0;  // handled below as a silent probe
                        break;
                    }
                    Incoming item;
                    item.kind = Incoming::Kind::Disconnected;
                    if (im.disconnectRequested)
                        item.cause = DisconnectCause::ClientRequest;
                    else if (!wasUp)
                        item.cause = DisconnectCause::ConnectFailed;
                    else if (ev.data != 0)
                        item.cause = DisconnectCause::Refused;
                    else
                        item.cause = DisconnectCause::Timeout;
                    if (ev.data != 0 && !im.disconnectRequested)
                        Log::warn("net", "the server closed the connection: " +
                                             std::string(errorName(ErrorCode(ev.data))));
                    im.inbox.push_back(std::move(item));
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        // Nothing answered in time.
        if (m_state == ClientState::Connecting && !im.transportUp && now >= im.connectDeadline) {
            if (im.peer) enet_peer_reset(im.peer);
            im.peer = nullptr;
            if (im.probing && m_localServerFactory) {
                im.probing = false;
                Log::info("net", "no service at " + m_settings.address + ":" +
                                     std::to_string(m_settings.port) + "; starting one in this process");
                m_localServer = m_localServerFactory(m_settings.address, m_settings.port);
                m_state = ClientState::Disconnected;
                const std::string region = im.connectRegion, version = m_gameVersion;
                if (!m_localServer || !startConnect(region, version)) {
                    Incoming item;
                    item.kind = Incoming::Kind::Disconnected;
                    item.cause = DisconnectCause::ConnectFailed;
                    im.inbox.push_back(std::move(item));
                    m_state = ClientState::Connecting;
                }
            } else {
                Log::warn("net", "no answer from " + im.address + ":" + std::to_string(im.port));
                Incoming item;
                item.kind = Incoming::Kind::Disconnected;
                item.cause = DisconnectCause::ConnectFailed;
                im.inbox.push_back(std::move(item));
            }
        }
        if (im.transportUp && now - im.lastSend > kKeepAliveSeconds) send(Ping{});
    }

    while (m_queueRunning && !im.inbox.empty()) {
        Incoming item = std::move(im.inbox.front());
        im.inbox.pop_front();
        deliver(item);
    }
    if (im.host) enet_host_flush(im.host);
    m_polling = false;
}

void Client::deliver(Incoming& item) {
    if (item.kind == Incoming::Kind::Disconnected) {
        m_state = ClientState::Disconnected;
        m_room.reset();
        m_inLobby = false;
        m_roomList.clear();
        m_localActor = 0;
        m_pendingScene.clear();
        if (m_listener) m_listener->onDisconnected(item.cause);
        return;
    }
    apply(item.message);
}

void Client::afterJoined() {
    if (m_syncScene && !m_pendingScene.empty() && isMasterClient() && m_room->scene != m_pendingScene) {
        m_room->scene = m_pendingScene;
        if (!m_offline && send(LoadScene{m_pendingScene})) ++m_sceneEpoch;
    }
    m_pendingScene.clear();
}

void Client::apply(Message& message) {
    ClientListener* l = m_listener;
    if (auto* w = std::get_if<Welcome>(&message)) {
        if (m_state == ClientState::Connecting || m_state == ClientState::ConnectedToMaster) {
            m_state = ClientState::ConnectedToMaster;
            if (!w->region.empty()) m_region = w->region;
            if (l) l->onConnectedToMaster();
        }
    } else if (auto* e = std::get_if<ErrorReply>(&message)) {
        Log::warn("net", "service: " + std::string(errorName(e->code)) + " " + e->text);
        if (l) l->onError(e->code, e->text);
    } else if (std::get_if<LobbyJoined>(&message)) {
        m_inLobby = true;
        if (l) l->onJoinedLobby();
    } else if (auto* rl = std::get_if<RoomList>(&message)) {
        if (!m_inLobby) return;
        m_roomList.clear();
        for (auto& r : rl->rooms)
            m_roomList.push_back(
                RoomInfo{r.name, r.playerCount, r.maxPlayers, r.visible, r.open, r.locked, r.properties});
        if (l) l->onRoomListUpdate(m_roomList);
    } else if (auto* f = std::get_if<JoinFailed>(&message)) {
        if (m_state == ClientState::Joining) m_state = ClientState::ConnectedToMaster;
        m_pendingScene.clear();
        if (l) f->create ? l->onCreateRoomFailed(f->code, f->text) : l->onJoinRoomFailed(f->code, f->text);
    } else if (auto* j = std::get_if<Joined>(&message)) {
        if (m_state != ClientState::Joining) return;
        Room room;
        room.name = j->room;
        room.maxPlayers = j->maxPlayers;
        room.isVisible = j->visible;
        room.isOpen = j->open;
        room.locked = j->locked;
        room.customProperties = j->properties;
        room.scene = j->scene;
        room.masterClient = j->master;
        for (auto& p : j->players)
            room.players.push_back(toPlayer(p, j->actor, j->master));
        m_room = std::move(room);
        m_localActor = j->actor;
        m_nextView = 1;
        m_sceneEpoch = j->sceneEpoch;
        m_state = ClientState::InRoom;
        m_inLobby = false;
        m_roomList.clear();
        const std::string sceneBefore = m_room->scene;
        afterJoined();
        if (j->created && l) l->onCreatedRoom();
        if (l) l->onJoinedRoom();
        // A joiner plays the room's scene; a creator has loaded its own already.
        if (m_syncScene && m_room && !sceneBefore.empty() && sceneBefore == m_room->scene && l)
            l->onLoadScene(m_room->scene);
    } else if (std::get_if<Left>(&message)) {
        m_room.reset();
        m_localActor = 0;
        if (m_state == ClientState::Leaving || m_state == ClientState::InRoom)
            m_state = ClientState::ConnectedToMaster;
        if (l) l->onLeftRoom();
        // Back on the master: the same notification as after a connect, so a menu rejoins the lobby.
        if (l && m_state == ClientState::ConnectedToMaster) l->onConnectedToMaster();
    } else if (!m_room) {
        return;  // room traffic that crossed our leaving
    } else if (auto* pj = std::get_if<PlayerJoined>(&message)) {
        if (player(pj->player.actor)) return;
        m_room->players.push_back(toPlayer(pj->player, m_localActor, m_room->masterClient));
        if (l) l->onPlayerEnteredRoom(m_room->players.back());
    } else if (auto* pl = std::get_if<PlayerLeft>(&message)) {
        auto& ps = m_room->players;
        auto it =
            std::find_if(ps.begin(), ps.end(), [&](const Player& p) { return p.actorNumber == pl->actor; });
        if (it == ps.end()) return;
        Player gone = *it;
        ps.erase(it);
        if (l) l->onPlayerLeftRoom(gone);
    } else if (auto* mc = std::get_if<MasterChanged>(&message)) {
        m_room->masterClient = mc->actor;
        for (auto& p : m_room->players)
            p.isMasterClient = p.actorNumber == mc->actor;
        if (const Player* p = player(mc->actor); p && l) l->onMasterClientSwitched(*p);
    } else if (auto* pc = std::get_if<PlayerChanged>(&message)) {
        for (auto& p : m_room->players)
            if (p.actorNumber == pc->player.actor) {
                p.nickName = pc->player.name;
                p.customProperties = pc->player.properties;
                if (l) l->onPlayerPropertiesUpdate(p);
            }
    } else if (auto* rc = std::get_if<RoomChanged>(&message)) {
        m_room->isVisible = rc->visible;
        m_room->isOpen = rc->open;
        m_room->customProperties = rc->properties;
        if (l) l->onRoomPropertiesUpdate();
    } else if (auto* ls = std::get_if<LoadScene>(&message)) {
        m_room->scene = ls->scene;
        m_sceneEpoch = ls->epoch;
        if (m_syncScene && l) l->onLoadScene(ls->scene);
    } else if (auto* in = std::get_if<Instantiate>(&message)) {
        if (l)
            l->onInstantiate(
                InstantiateInfo{in->actor, in->prefab, in->position, in->rotation, in->group, in->viewIds});
    } else if (auto* r = std::get_if<Rpc>(&message)) {
        if (l) l->onRpc(r->actor, r->viewId, r->method, r->args);
    } else if (auto* ev = std::get_if<Event>(&message)) {
        const std::size_t count = m_eventReceivers.size();
        for (std::size_t i = 0; i < count && i < m_eventReceivers.size(); ++i) {
            auto receiver = m_eventReceivers[i].second;  // a copy: the receiver may remove itself
            if (receiver) receiver(ev->code, ev->content, ev->actor);
        }
        std::erase_if(m_eventReceivers, [](auto& e) { return !e.second; });
    } else if (auto* s = std::get_if<Stream>(&message)) {
        if (l)
            for (auto& e : s->entries)
                l->onStream(s->actor, e.viewId, e.data);
    }
}

}  // namespace eng::net
