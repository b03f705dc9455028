/*
 * Runs one player's session with the service: connecting, joining rooms and sending room traffic,
 * over m_connection or, in offline mode, through m_offlineRoom. Requests check m_room.state, send
 * a message and move to a waiting state. The answers come in through poll, where received keeps
 * back those about moving between nodes and queues the rest in m_inbox; deliver then applies them
 * to m_room and tells the listener. Redirects, returns and fallback nodes are noted in flags while
 * the connection is polled and carried out right after, so poll has to be called regularly for a
 * session to progress.
 */
#include "platform/net/client.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

// The steady clock does not follow changes of the system time, so the deadline in m_retryJoinAt
// cannot jump.
double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string text(const NodeAt& node) {
    return node.host + ":" + std::to_string(node.port);
}

// How long a join of a room not found waits before it is asked once more: at least a
// node's slowest read of what the other nodes host.
constexpr double kJoinRetrySeconds = 0.3;

}  // namespace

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
    // Reached only for a value outside the enumerators; without a default case, compilers can warn
    // when a new state is not handled.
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

Client::Client(ServiceSettings settings) : m_settings(std::move(settings)) {}

Client::~Client() = default;

// Joining and Leaving count as connected, because the link to the service stays in use during
// both. Connecting and Disconnecting do not.
bool Client::isConnected() const {
    const ClientState s = m_room.state;
    return s == ClientState::ConnectedToMaster || s == ClientState::Joining || s == ClientState::InRoom ||
           s == ClientState::Leaving;
}

// m_room.region is already set while a connect is under way, so it is shown only once the
// connection stands.
std::string Client::region() const {
    return isConnected() ? m_room.region : std::string("none");
}

// --- connection ------------------------------------------------------------------------------

bool Client::connectUsingSettings(std::string_view gameVersion) {
    return startConnect(m_settings.region, gameVersion);
}

// The region is checked before anything else, so a wrong name leaves a running session as it is.
bool Client::connectToRegion(std::string_view region, std::string_view gameVersion) {
    if (!knownRegion(region)) {
        Log::warn("net", "connect: unknown region '" + std::string(region) + "'");
        return false;
    }
    return startConnect(std::string(region), gameVersion);
}

// Does nothing new when already connected with the same region and version, refuses while another
// connect or disconnect is under way, and otherwise ends the old session and starts a new one.
// True means only that the attempt has started; its result arrives through poll.
bool Client::startConnect(const std::string& region, std::string_view gameVersion) {
    if (gameVersion.size() > Limits::kMaxGameVersion) {
        Log::warn("net", "connect: game version too long");
        return false;
    }
    const ClientState state = m_room.state;
    if (isConnected() && m_room.region == region && m_gameVersion == gameVersion) {
        // Already there: report it again, so a new menu learns that it is connected.
        if (state == ClientState::ConnectedToMaster) m_inbox.push(Welcome{region, 0});
        return true;
    }
    if (state == ClientState::Connecting || state == ClientState::Disconnecting) return false;
    // Connected, but with another region or version. The inbox is cleared too, or messages of the
    // old session would be delivered into the new one.
    if (isConnected()) {
        m_connection.drop();
        m_inbox.clear();
        m_room.forget();
    }

    m_gameVersion = std::string(gameVersion);
    m_room.region = region;
    if (m_offline) {
        m_room.state = ClientState::Connecting;
        m_offlineRoom.connect(region);
        return true;
    }
    std::string address = m_settings.address;
    std::uint16_t port = m_settings.port;
    m_fallbacks.clear();
    // Once a server runs in this process, it is the one target and there are no fallbacks.
    if (m_localServer) {
        address = "127.0.0.1";
        port = m_localServer->port();
    } else {
        // For the order A, B, C the reversed list is C, B, A: A is opened now, and connectNext
        // takes B and then C from the back.
        m_fallbacks = connectOrder();
        std::reverse(m_fallbacks.begin(), m_fallbacks.end());  // taken from the back
        address = m_fallbacks.back().host;
        port = std::uint16_t(m_fallbacks.back().port);
        m_fallbacks.pop_back();
    }
    const bool configured = address == m_settings.address && port == m_settings.port;
    // A probe is a connect with its own timeout to the configured loopback address, made only when
    // a server could be started here instead. If nobody answers, probeUnanswered starts that
    // server.
    const bool probe = !m_localServer && configured && m_localServerFactory && m_settings.embeddedServer &&
                       isLoopbackAddress(m_settings.address);
    if (!configured)
        Log::info("net",
                  "connecting to " + address + ":" + std::to_string(port) + ", another node of the service");
    prepareConnection();
    // The state becomes Connecting only after open has accepted the address, so a false result
    // leaves no attempt pending.
    if (!m_connection.open(address, port, probe ? m_settings.loopbackProbeTimeout : m_settings.connectTimeout,
                           probe))
        return false;
    m_connectRegion = region;
    m_room.state = ClientState::Connecting;
    return true;
}

// Called before every open. The flag is reset because m_clusterNodes may still hold a list sent
// over an earlier connection, whose first entry does not name the node about to be opened.
void Client::prepareConnection() {
    m_connection.setConditions(m_settings.conditions);
    m_connection.setSilenceLimit(m_settings.silenceTimeout);
    m_nodesNamedHere = false;
}

// The configured address comes first unless it was lost and other nodes are known, in which case
// it goes last. With A configured and lost, and B and C known, the result is B, C, A or C, B, A.
// It is never empty, which startConnect relies on when it takes the back entry.
std::vector<NodeAt> Client::connectOrder() const {
    const NodeAt configured{m_settings.address, m_settings.port};
    std::vector<NodeAt> others;
    // The node list counts only for the configured address it was learned under; after a change of
    // settings it would name nodes of another service.
    if (m_clusterOf == configured)
        for (auto& n : m_clusterNodes)
            if (n != configured && !lost(n)) others.push_back(n);
    // Shuffled so that clients that lose the same node spread over the others instead of all going
    // to one.
    std::shuffle(others.begin(), others.end(), std::minstd_rand(std::random_device{}()));
    std::vector<NodeAt> order;
    const bool configuredLost = lost(configured) && !others.empty();
    if (!configuredLost) order.push_back(configured);
    order.insert(order.end(), others.begin(), others.end());
    if (configuredLost) order.push_back(configured);  // it may be back, or a balancer in front of the rest
    return order;
}

bool Client::lost(const NodeAt& node) const {
    return std::find(m_lostNodes.begin(), m_lostNodes.end(), node) != m_lostNodes.end();
}

// Loops because open can fail at once. When it succeeds the outcome is still unknown: a later
// failure comes back through closed, which sets m_tryNext again while nodes remain.
void Client::connectNext() {
    while (!m_fallbacks.empty()) {
        const NodeAt next = m_fallbacks.back();
        m_fallbacks.pop_back();
        Log::info("net", "no service at " + m_connection.address() + ":" +
                             std::to_string(m_connection.port()) + "; trying " + text(next));
        prepareConnection();
        if (m_connection.open(next.host, std::uint16_t(next.port), m_settings.connectTimeout, false)) return;
    }
    m_inbox.pushDisconnect(DisconnectCause::ConnectFailed);
}

// The greeting goes out on every connection that opens, so a fallback or redirected node gets the
// same version and region as the first one.
void Client::opened() {
    send(Hello{kProtocolVersion, m_gameVersion, m_connectRegion, m_nickName, m_connection.publicKey()});
}

void Client::probeUnanswered() {
    Log::info("net", "no service at " + m_settings.address + ":" + std::to_string(m_settings.port) +
                         "; starting one in this process");
    // From here startConnect sees m_localServer and goes straight to its port without a probe, so
    // this cannot repeat itself.
    m_localServer = m_localServerFactory(m_settings.address, m_settings.port);
    // startConnect refuses while the state is Connecting, so the state is reset first.
    m_room.state = ClientState::Disconnected;
    // Copies, because startConnect assigns the members these come from.
    const std::string region = m_connectRegion, version = m_gameVersion;
    if (!m_localServer || !startConnect(region, version)) {
        m_inbox.pushDisconnect(DisconnectCause::ConnectFailed);
        // Back to Connecting, so the session still counts as being set up until the queued
        // disconnect is delivered.
        m_room.state = ClientState::Connecting;
    }
}

void Client::disconnect() {
    const ClientState state = m_room.state;
    if (state == ClientState::Disconnected || state == ClientState::Disconnecting) return;
    m_room.state = ClientState::Disconnecting;
    // Without these two lines the next poll could open another node after the caller has given up.
    m_fallbacks.clear();
    m_tryNext = false;
    if (m_offline || !m_connection.active()) {
        m_offlineRoom.disconnect();
        return;
    }
    // A connection that was not up yet ends at once, with nobody to say goodbye to.
    if (!m_connection.close()) m_inbox.pushDisconnect(DisconnectCause::ClientRequest);
}

// Going offline ends a live session and connects the offline room in the last known region, or in
// the configured one if none is known. Going back online only leaves the client disconnected; the
// caller has to connect again.
void Client::setOfflineMode(bool offline) {
    if (offline == m_offline) return;
    if (offline && isConnected()) {
        m_connection.drop();
        // Undelivered messages of the online session must not reach the offline one.
        m_inbox.clear();
        m_room.forget();
    }
    m_offline = offline;
    if (offline) {
        m_room.state = ClientState::Connecting;
        m_offlineRoom.connect(m_room.region.empty() ? m_settings.region : m_room.region);
    } else if (m_room.state != ClientState::Disconnected) {
        m_room.room.reset();
        m_room.state = ClientState::Disconnected;
    }
}

bool Client::send(const Message& message, bool reliable) {
    return m_connection.send(message, reliable);
}

// --- the local player --------------------------------------------------------------------------

void Client::setNickName(std::string_view name) {
    std::size_t keep = std::min(name.size(), Limits::kMaxPlayerName);
    // name[keep] is the first byte cut off. With a limit of 5 and three 2-byte characters it is
    // the second half of the third character, so keep drops to 4 and two whole characters stay.
    if (keep < name.size()) {
        // Cut before a whole character, so other players never get half of one.
        while (keep > 0 && (std::uint8_t(name[keep]) & 0xC0) == 0x80)
            --keep;
        Log::warn("net", "player name cut to " + std::to_string(keep) + " bytes");
    }
    m_nickName = std::string(name.substr(0, keep));
    if (m_offline) {
        if (m_room.room) OfflineRoom::rename(*m_room.room, m_nickName);
        return;
    }
    // Once the greeting is out (even before the welcome is delivered) only a change reaches
    // the server; before that the greeting carries the name.
    if (m_connection.up()) send(SetName{m_nickName});
}

// Merges the changes into the stored table, where a nil value removes its key. Outside a room that
// is all, since the whole table travels with the next create or join. Inside an online room only
// the changes are sent, nils included, so that removals reach the server too.
void Client::setLocalPlayerProperties(const Properties& properties) {
    for (auto& [k, v] : properties) {
        if (v.isNil())
            m_localProperties.erase(k);
        else
            m_localProperties[k] = v;
    }
    if (inRoom() && !m_offline) send(SetPlayerProperties{properties});
}

// --- lobby and rooms ---------------------------------------------------------------------------

bool Client::joinLobby() {
    if (m_room.state != ClientState::ConnectedToMaster) return false;
    // A scene loaded on the way back to the lobby (the menu after leaving) is nobody's room
    // scene; only one loaded around a later create request is.
    m_room.pendingScene.clear();
    if (m_offline) {
        m_offlineRoom.joinLobby();
        return true;
    }
    return send(JoinLobby{});
}

// Builds the request in full and checks it before the state changes, so a refused call leaves the
// client where it was. Offline rooms go through the same limits.
bool Client::createRoom(std::string_view name, RoomOptions options) {
    if (m_room.state != ClientState::ConnectedToMaster) {
        Log::warn("net", "createRoom: not connected (" + std::string(stateName(m_room.state)) + ")");
        return false;
    }
    std::string password = options.password;
    // The password may also come as a room property. The option wins if both are given, and the
    // property is erased either way, so the plain text does not travel among the room's
    // properties.
    if (auto it = options.customRoomProperties.find(kPasswordProperty);
        it != options.customRoomProperties.end()) {
        if (password.empty()) password = it->second.asString();
        options.customRoomProperties.erase(it);
    }
    // The key must not be announced to the lobby either.
    std::erase(options.customRoomPropertiesForLobby, std::string(kPasswordProperty));
    CreateRoom m;
    m.name = std::string(name);
    m.maxPlayers = options.maxPlayers;
    m.visible = options.isVisible;
    m.open = options.isOpen;
    m.properties = std::move(options.customRoomProperties);
    m.lobbyKeys = std::move(options.customRoomPropertiesForLobby);
    m.playerProperties = m_localProperties;
    // Sealed before the check, so the message is checked in the form in which it is sent.
    if (!sealPassword(password, m.sealedPassword)) return false;
    if (std::string why; !check(m, &why)) {
        Log::warn("net", "createRoom: options out of limits: " + why);
        return false;
    }
    if (m_offline) {
        m_room.state = ClientState::Joining;
        // Offline nothing is sealed, so whether there is a password is passed separately.
        m_offlineRoom.create(m, localPlayer(), !password.empty());
        return true;
    }
    // The unsealed password is kept with the request, because a repeat on another node has to seal
    // it again for that connection.
    m_request = RoomRequest{m, std::nullopt, password, 0};
    // Stops a retry timer left by an earlier join from firing into this request.
    m_retryJoinAt = 0;
    if (!send(m)) return false;
    m_room.state = ClientState::Joining;
    return true;
}

bool Client::joinRoom(std::string_view name, std::string_view password) {
    if (m_room.state != ClientState::ConnectedToMaster) {
        Log::warn("net", "joinRoom: not connected (" + std::string(stateName(m_room.state)) + ")");
        return false;
    }
    JoinRoom m{std::string(name), {}, m_localProperties};
    if (!sealPassword(password, m.sealedPassword)) return false;
    // An empty name is refused whatever the limits say; the logged reason is then blank.
    if (std::string why; name.empty() || !check(m, &why)) {
        Log::warn("net", "joinRoom: request out of limits " + why);
        return false;
    }
    if (m_offline) {
        m_room.state = ClientState::Joining;
        m_offlineRoom.join(m, localPlayer());
        return true;
    }
    m_request = RoomRequest{std::nullopt, m, std::string(password), 0};
    m_retryJoinAt = 0;
    if (!send(m)) return false;
    m_room.state = ClientState::Joining;
    return true;
}

// On false the caller must not send its request. In offline mode `sealed` is left as it was and
// the result is true, after the length limit has been applied.
bool Client::sealPassword(std::string_view password, Bytes& sealed) const {
    if (password.size() > Limits::kMaxPassword) {
        Log::warn("net",
                  "a room's password is longer than " + std::to_string(Limits::kMaxPassword) + " bytes");
        return false;
    }
    if (m_offline) return true;  // nothing leaves this machine, and nobody else could join
    auto s = m_connection.seal(password);
    if (!s) {
        Log::warn("net", "no session key with the service: a password cannot be sent safely");
        return false;
    }
    sealed = std::move(*s);
    return true;
}

// Allowed while Joining too, so a pending request can be given up. followRedirect, retryJoin and
// repeatRequest each test for Joining and do nothing once the state is Leaving.
bool Client::leaveRoom(bool becomeInactive) {
    if (m_room.state != ClientState::InRoom && m_room.state != ClientState::Joining) return false;
    m_room.pendingScene.clear();
    if (m_offline) {
        m_offlineRoom.leave();
        m_room.state = ClientState::Leaving;
        return true;
    }
    // Rejoining as the same actor is not offered, so an inactive seat is simply freed.
    if (!send(LeaveRoom{becomeInactive})) return false;
    m_room.state = ClientState::Leaving;
    return true;
}

// Offline the room changes at once. Online only a request goes out, and m_room is not touched
// here.
bool Client::setRoomVisible(bool visible) {
    if (!inRoom() || !isMasterClient()) return false;
    if (m_offline) {
        OfflineRoom::setVisible(*m_room.room, visible);
        return true;
    }
    SetRoom m;
    m.visible = visible ? 1 : 0;
    return send(m);
}

bool Client::setRoomOpen(bool open) {
    if (!inRoom() || !isMasterClient()) return false;
    if (m_offline) {
        OfflineRoom::setOpen(*m_room.room, open);
        return true;
    }
    SetRoom m;
    m.open = open ? 1 : 0;
    return send(m);
}

bool Client::setRoomProperties(Properties properties) {
    // Only the password entry is dropped; the remaining properties are still set.
    if (auto it = properties.find(kPasswordProperty); it != properties.end()) {
        properties.erase(it);
        Log::warn("net", "a room's password is set when the room is made, never as a property");
    }
    if (!inRoom() || !isMasterClient() || !validProperties(properties)) return false;
    if (m_offline) {
        OfflineRoom::setProperties(*m_room.room, properties);
        return true;
    }
    SetRoom m;
    m.properties = properties;
    return send(m);
}

void Client::setRoomScene(std::string_view scene) {
    if (!m_syncScene || scene.empty() || scene.size() > Limits::kMaxSceneName) return;
    // Outside a room the name is held in pendingScene, so a scene loaded around a create request
    // is not lost. joinLobby and leaveRoom clear it.
    if (!inRoom()) {
        m_room.pendingScene = std::string(scene);
        return;
    }
    if (!isMasterClient()) {
        Log::debug("net", "only the master client sets the room's scene");
        return;
    }
    m_room.announceScene(std::string(scene));
}

// --- room traffic ------------------------------------------------------------------------------

std::int32_t Client::allocateViewId() {
    if (!inRoom()) return 0;
    // Each actor owns a block of kViewsPerActor ids, so clients can number views without asking
    // each other. If the block size were 1000, actor 3 with nextView 5 would get 3005. Going past
    // the block would run into the ids of actor 4. A result of 0 means no id was given.
    if (m_room.nextView >= kViewsPerActor) {
        Log::error("net", "out of network view ids for this player");
        return 0;
    }
    return m_room.localActor * kViewsPerActor + m_room.nextView++;
}

bool Client::instantiate(const InstantiateInfo& info) {
    if (!inRoom()) return false;
    // There is nobody to tell offline, so the call succeeds without sending.
    if (m_offline) return true;
    return send(Instantiate{0, info.prefab, info.position, info.rotation, info.group, info.viewIds,
                            m_room.sceneEpoch});
}

// Sends the call, runs it here, or both, depending on the target. The result reports only the
// sending: a local run happens even if that failed, and it is true when nothing had to be sent.
bool Client::rpc(std::int32_t viewId, std::string_view method, const ValueArray& args, RpcTarget target,
                 bool buffered) {
    if (!inRoom()) return false;
    std::string why;
    // The arguments are checked as one array value, so the list itself uses up one nesting level.
    if (method.empty() || method.size() > Limits::kMaxMethodName || args.size() > Limits::kMaxArgs ||
        !validContent(Value(args), &why)) {
        Log::warn("net", "rpc '" + std::string(method) + "': out of limits " + why);
        return false;
    }
    // For All the sender runs its own call directly. For MasterClient the master runs it here and
    // any other client only sends it.
    const bool runHere = target == RpcTarget::All || (target == RpcTarget::MasterClient && isMasterClient());
    bool sent = true;
    // The one online case that is not sent is the master calling the master unbuffered. A buffered
    // call goes to the server even then.
    if (!m_offline && (target != RpcTarget::MasterClient || !isMasterClient() || buffered))
        sent = send(Rpc{0, viewId, std::string(method), args, target, buffered, m_room.sceneEpoch});
    // Runs inside this call, not through m_inbox, so the handler has finished before rpc returns,
    // even while the queue is paused.
    if (runHere && m_listener) m_listener->onRpc(m_room.localActor, viewId, std::string(method), args);
    return sent;
}

bool Client::raiseEvent(std::uint8_t code, const Value& content, bool reliable) {
    if (!inRoom()) return false;
    // Checked as the server will check it: a refused event would count against this client.
    if (std::string why; !validContent(content, &why)) {
        Log::warn("net", "event " + std::to_string(code) + ": content not sent, " + why);
        return false;
    }
    // Comes after the content check, so an event that would be refused online also fails offline.
    if (m_offline) return true;
    return send(Event{0, code, content}, reliable);
}

bool Client::sendStream(std::vector<StreamEntry> entries) {
    if (!inRoom() || entries.empty()) return false;
    if (m_offline) return true;
    // Entries over the limit are dropped from the end, and the rest are still sent.
    if (entries.size() > Limits::kMaxStreamEntries) entries.resize(Limits::kMaxStreamEntries);
    return send(Stream{0, std::move(entries)}, false);
}

// --- delivery ----------------------------------------------------------------------------------

void Client::poll() {
    if (m_polling) return;  // a notification handler polling again would reorder delivery
    m_polling = true;
    // Calls back into this client, for example received and closed. They leave their larger steps
    // in the flags tested below, so a connection is not replaced in the middle of its own poll.
    m_connection.poll(*this);
    // Here and below the flag is cleared before its step runs, so that whatever the step sets is
    // kept for a later poll.
    if (m_redirect) followRedirect(*std::exchange(m_redirect, std::nullopt));
    if (std::exchange(m_goBack, false)) returnToOrigin();
    if (std::exchange(m_repeat, false)) repeatRequest();
    if (std::exchange(m_tryNext, false)) connectNext();
    // Zero means that no retry is waiting.
    if (m_retryJoinAt > 0 && secondsNow() >= m_retryJoinAt) retryJoin();
    // m_queueRunning is read again for each item: a handler that pauses the queue stops delivery
    // after its own message, and the rest wait in m_inbox.
    while (m_queueRunning && !m_inbox.empty()) {
        Incoming item = m_inbox.pop();
        deliver(item);
    }
    // Flushed after delivery, so that what the handlers sent goes out in this same poll.
    m_connection.flush();
    m_polling = false;
}

// Runs for each message as it arrives, even while the queue is paused. Messages about the service
// itself are used up here, and the others reach the listener through m_inbox.
void Client::received(Message message) {
    if (auto* r = std::get_if<Redirect>(&message)) {
        m_redirect = std::move(*r);
        return;
    }
    if (auto* pace = std::get_if<Pace>(&message)) {
        // Microseconds to seconds, added up: shifts of 2500 and -500 together give 0.002.
        m_paceShift += pace->shiftMicros * 1e-6;
        return;
    }
    if (auto* nodes = std::get_if<ClusterNodes>(&message)) {
        m_clusterNodes = std::move(nodes->nodes);
        // closed takes the first entry as this node's own name, so the flag is set only when there
        // is one.
        m_nodesNamedHere = !m_clusterNodes.empty();
        m_clusterOf = NodeAt{m_settings.address, m_settings.port};
        return;
    }
    // Welcomed by a normal connect: the remaining fallbacks are not needed, and a node that
    // answers no longer counts as lost.
    if (!m_moving && std::holds_alternative<Welcome>(message)) {
        m_fallbacks.clear();
        std::erase(m_lostNodes, NodeAt{m_connection.address(), m_connection.port()});
    }
    // Another node may host the room without this one knowing yet, so the first failure is held
    // back and the state stays Joining. This happens once per request, only when other nodes are
    // known, and not after a redirect.
    if (auto* failed = std::get_if<JoinFailed>(&message);
        failed && !failed->create && failed->code == ErrorCode::RoomNotFound && m_request.join &&
        !m_request.retried && m_request.hops == 0 && !m_clusterNodes.empty()) {
        m_request.retried = true;
        m_retryJoinAt = secondsNow() + kJoinRetrySeconds;
        return;
    }
    // The welcome of a move is not passed on, since for the listener the client is still joining.
    // After a move forward the request is repeated; after a return it is reported as failed.
    if (m_moving && std::holds_alternative<Welcome>(message)) {
        m_moving = false;
        if (!std::exchange(m_returning, false)) {
            m_repeat = true;
            return;
        }
        // Back where the move started: in its lobby again, and the request has failed.
        if (m_room.inLobby && send(JoinLobby{})) ++m_quietLobbyJoins;
        failRequest(m_request.create.has_value(), ErrorCode::RoomNotFound, "the room's node did not answer");
        return;
    }
    // Answered: the request (and its password's text) is not kept past its answer.
    if (std::holds_alternative<Joined>(message) || std::holds_alternative<JoinFailed>(message))
        m_request = {};
    // Swallows the answers to lobby joins that the client sent by itself, one for each sent, so
    // the listener hears only of those it asked for.
    if (m_quietLobbyJoins > 0 && std::holds_alternative<LobbyJoined>(message)) {
        --m_quietLobbyJoins;
        return;
    }
    m_inbox.push(std::move(message));
}

void Client::followRedirect(const Redirect& r) {
    const bool asked = r.create ? m_request.create.has_value() : m_request.join.has_value();
    if (m_room.state != ClientState::Joining || !asked) return;  // answered or given up meanwhile
    // One move per request is the limit, or two nodes naming each other could pass the client back
    // and forth forever.
    if (m_request.hops >= 1)
        return failRequest(r.create, ErrorCode::RoomNotFound, "the service sent the request on twice");
    ++m_request.hops;
    if (m_request.create) m_request.create->placed = true;  // made there, not sent on again
    // Noted before the drop, because open replaces the connection's address and returnToOrigin
    // needs the old one.
    m_originAddress = m_connection.address();
    m_originPort = m_connection.port();
    Log::info("net", "the room is served at " + r.host + ":" + std::to_string(r.port) + "; moving there");
    m_connection.drop();
    // Answers still due on the dropped connection will not come; a count left over would swallow a
    // real one later.
    m_quietLobbyJoins = 0;
    prepareConnection();
    if (!m_connection.open(r.host, std::uint16_t(r.port), m_settings.connectTimeout, false)) {
        m_inbox.pushDisconnect(DisconnectCause::ConnectFailed);
        return;
    }
    // From here the next Welcome belongs to the move, and a failed connect leads back to the
    // origin instead of ending the session.
    m_moving = true;
}

void Client::closed(DisconnectCause cause) {
    // Only the way out gets this second chance. If the return fails as well, m_returning is set
    // and the disconnect is reported.
    if (m_moving && !m_returning && cause == DisconnectCause::ConnectFailed) {
        m_goBack = true;
        return;
    }
    const bool moving = std::exchange(m_moving, false);
    m_returning = false;
    // Not welcomed yet: the next node of the connect's order is tried (after this poll).
    if (!moving && m_room.state == ClientState::Connecting && cause != DisconnectCause::ClientRequest &&
        !m_fallbacks.empty()) {
        m_tryNext = true;
        return;
    }
    // The node went away (killed, or stopping): the next connect starts at another one.
    if (cause == DisconnectCause::Timeout || cause == DisconnectCause::ServerClosed) {
        // Where it was reached, and where it said it is (not the same behind a load balancer).
        m_lostNodes = {NodeAt{m_connection.address(), m_connection.port()}};
        // The list was replaced just above, so only the node lost last is avoided, under one or
        // both of its names.
        if (m_nodesNamedHere) m_lostNodes.push_back(m_clusterNodes.front());
    }
    // A join waiting to be repeated has no connection left to go out on.
    m_retryJoinAt = 0;
    m_inbox.pushDisconnect(cause);
}

// Repeats the held join with a freshly sealed password. Its m_request.retried mark is already set,
// so a second RoomNotFound goes through to the listener.
void Client::retryJoin() {
    m_retryJoinAt = 0;
    if (m_room.state != ClientState::Joining || !m_request.join) return;  // given up meanwhile
    Bytes sealed;
    if (!sealPassword(m_request.password, sealed))
        return failRequest(false, ErrorCode::BadMessage, "the password cannot be sent again");
    m_request.join->sealedPassword = std::move(sealed);
    if (!send(*m_request.join)) failRequest(false, ErrorCode::NotAllowed, "the join could not be sent again");
}

void Client::returnToOrigin() {
    Log::warn("net", "the room's node did not answer; back to " + m_originAddress);
    prepareConnection();
    if (!m_connection.open(m_originAddress, m_originPort, m_settings.connectTimeout, false)) {
        // m_moving stays true when the return does open, because received needs it together with
        // m_returning to recognise the origin's welcome.
        m_moving = false;
        m_inbox.pushDisconnect(DisconnectCause::ConnectFailed);
        return;
    }
    m_returning = true;
}

void Client::repeatRequest() {
    if (m_room.state != ClientState::Joining) return;
    const bool create = m_request.create.has_value();
    // The new node's lobby, as the old one's was, so the room list keeps coming while there.
    if (m_room.inLobby && send(JoinLobby{})) ++m_quietLobbyJoins;
    // Sealed anew, since the bytes made for the old node belonged to that connection.
    Bytes sealed;
    if (!sealPassword(m_request.password, sealed))
        return failRequest(create, ErrorCode::BadMessage, "the password cannot be sent to that node");
    // Stays false if neither request is held, so that case too ends in a failure instead of a
    // client stuck in Joining.
    bool sent = false;
    if (create) {
        m_request.create->sealedPassword = std::move(sealed);
        sent = send(*m_request.create);
    } else if (m_request.join) {
        m_request.join->sealedPassword = std::move(sealed);
        sent = send(*m_request.join);
    }
    if (!sent) failRequest(create, ErrorCode::NotAllowed, "the request could not be sent to that node");
}

// Queues the same message the server would send, so a local failure reaches m_room and the
// listener in order with everything else. The request is cleared first, and the password held with
// it.
void Client::failRequest(bool create, ErrorCode code, const std::string& why) {
    Log::warn("net", "room request: " + why);
    m_request = {};
    m_inbox.push(JoinFailed{create, code, why});
}

// Called from poll's loop, one item at a time. A disconnect goes through the queue like a message,
// so whatever arrived before it is applied first.
void Client::deliver(Incoming& item) {
    if (item.kind == Incoming::Kind::Disconnected)
        m_room.disconnected(item.cause, m_listener);
    else
        m_room.apply(item.message, m_listener, m_syncScene);
}

}  // namespace eng::net
