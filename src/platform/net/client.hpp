#pragma once

// The multiplayer client: connection, lobby, rooms, players, calls, events and streams.
// A plain object, usable without an engine: the owner calls poll() regularly (the game once a
// frame), and poll() delivers every notification on the caller's thread, in the order the
// service sent them. Requests return at once; their outcome arrives as a notification.
//
// Requests are checked here and go to the connection (or, offline, to the offline room);
// what comes back is applied to the room state, which tells the listener.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/connection.hpp"
#include "platform/net/inbox.hpp"
#include "platform/net/offline_room.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/room_state.hpp"
#include "platform/net/room_types.hpp"
#include "platform/net/settings.hpp"
#include "platform/net/value.hpp"

namespace eng::net {

// Makes and owns an in-process server when nothing answers on this machine.
class LocalServer {
  public:
    virtual ~LocalServer() = default;
    virtual std::uint16_t port() const = 0;
};
using LocalServerFactory =
    std::function<std::unique_ptr<LocalServer>(const std::string& address, std::uint16_t port)>;

class Client final : private Outbound, private Connection::Events {
  public:
    explicit Client(ServiceSettings settings = {});
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setListener(ClientListener* listener) { m_listener = listener; }
    ServiceSettings& settings() { return m_settings; }
    void setLocalServerFactory(LocalServerFactory factory) { m_localServerFactory = std::move(factory); }
    bool runsLocalServer() const { return bool(m_localServer); }

    // --- connection ---
    // The settings' address, port and default region. False when a connect cannot be started.
    bool connectUsingSettings(std::string_view gameVersion);
    bool connectToRegion(std::string_view region, std::string_view gameVersion);
    // Closes the connection; onDisconnected(ClientRequest) follows from a later poll().
    void disconnect();
    ClientState state() const { return m_room.state; }
    bool isConnected() const;
    // Code of the connected region, or "none".
    std::string region() const;
    const std::string& gameVersion() const { return m_gameVersion; }

    // Offline: no network; rooms exist only in this client (calls reach only it).
    void setOfflineMode(bool offline);
    bool offlineMode() const { return m_offline; }
    void setAutomaticallySyncScene(bool on) { m_syncScene = on; }
    bool automaticallySyncScene() const { return m_syncScene; }

    // --- the local player ---
    void setNickName(std::string_view name);
    const std::string& nickName() const { return m_nickName; }
    Properties& localPlayerProperties() { return m_localProperties; }
    // Stores and (in a room) shares the table; a nil value removes a key.
    void setLocalPlayerProperties(const Properties& properties);
    int localActor() const { return m_room.localActor; }

    // --- lobby ---
    bool joinLobby();
    bool inLobby() const { return m_room.inLobby; }
    const std::vector<RoomInfo>& roomList() const { return m_room.roomList; }

    // --- rooms ---
    // True when the request could be sent; the room exists once onCreatedRoom arrives.
    bool createRoom(std::string_view name, RoomOptions options = {});
    bool joinRoom(std::string_view name, std::string_view password = "");
    bool leaveRoom(bool becomeInactive = true);
    bool inRoom() const { return m_room.state == ClientState::InRoom; }
    const Room* currentRoom() const { return m_room.room ? &*m_room.room : nullptr; }
    bool isMasterClient() const { return m_room.isMasterClient(); }
    const Player* player(int actor) const { return m_room.player(actor); }
    bool setRoomVisible(bool visible);
    bool setRoomOpen(bool open);
    // A "Password" entry is left out: a room's password is set when it is made.
    bool setRoomProperties(Properties properties);

    // The scene this client plays. With scene synchronisation on, the master client's choice
    // becomes the room's scene (every member loads it); before the room exists it is
    // remembered and set once the room is joined as master.
    void setRoomScene(std::string_view scene);

    // --- room traffic ---
    // An owned view id for the next creation of the local player.
    std::int32_t allocateViewId();
    bool instantiate(const InstantiateInfo& info);
    // All: to every member, this client included (which runs it at once, inside this call).
    bool rpc(std::int32_t viewId, std::string_view method, const ValueArray& args, RpcTarget target,
             bool buffered);
    // To the other members; reliable on the control channel or unreliable on the stream one.
    bool raiseEvent(std::uint8_t code, const Value& content, bool reliable = true);
    int addEventReceiver(EventReceiver receiver) { return m_room.addEventReceiver(std::move(receiver)); }
    void removeEventReceiver(int id) { m_room.removeEventReceiver(id); }
    bool sendStream(std::vector<StreamEntry> entries);
    // Seconds the server has asked this client to move its stream sending by (later when
    // positive) since the last call, so its room's poses reach the server together.
    double takePaceShift() { return std::exchange(m_paceShift, 0.0); }

    // --- delivery ---
    // Services the connection and delivers queued notifications in order.
    void poll();
    // While off, poll() still receives but holds notifications back (a scene is loading).
    void setMessageQueueRunning(bool running) { m_queueRunning = running; }
    bool messageQueueRunning() const { return m_queueRunning; }
    std::size_t pendingNotifications() const { return m_inbox.size(); }

    // The service's nodes as it last named them (none when it runs as one server).
    const std::vector<NodeAt>& serviceNodes() const { return m_clusterNodes; }
    // The nodes a connect would try now, in turn: the configured address first, unless it is
    // the node that was lost last, then the other nodes the service named (in a random order,
    // so the players of a lost node spread over the others).
    std::vector<NodeAt> connectOrder() const;

    using Stats = Connection::Stats;
    Stats stats() const { return m_connection.stats(); }
    Host::Traffic wireTraffic() const { return m_connection.wireTraffic(); }

  private:
    bool startConnect(const std::string& region, std::string_view gameVersion);
    bool send(const Message& message, bool reliable = true) override;
    void deliver(Incoming& item);
    void startLocalServer();
    PlayerInfo localPlayer() const { return PlayerInfo{1, m_nickName, m_localProperties}; }
    // Seals a room's password for the service (nothing to seal offline); false, with a log
    // line, when it is too long or cannot be sent safely.
    bool sealPassword(std::string_view password, Bytes& sealed) const;
    // Connection::Events
    void opened() override;
    void received(Message message) override;
    void closed(DisconnectCause cause) override;
    void probeUnanswered() override;
    // The service sends a room request to the node that holds (or is to make) the room: the
    // client moves there and asks again, and the player sees only the request's answer.
    void followRedirect(const Redirect& redirect);
    void repeatRequest();
    void returnToOrigin();
    void failRequest(bool create, ErrorCode code, const std::string& why);
    void prepareConnection();  // the settings' test conditions and silence limit, for the next open
    // The connect under way failed: the next node of its order, or the failure is reported.
    void connectNext();
    bool lost(const NodeAt& node) const;
    void retryJoin();

    ServiceSettings m_settings;
    ClientListener* m_listener = nullptr;
    LocalServerFactory m_localServerFactory;
    // Before the connection, so the connection's goodbye goes out while the server still runs.
    std::unique_ptr<LocalServer> m_localServer;
    Inbox m_inbox;
    Connection m_connection;
    RoomState m_room{*this};
    OfflineRoom m_offlineRoom{m_inbox};

    // The latest room request, kept (with its password's text) until its answer, so it can be
    // asked again at another node; `hops` counts the moves it made (one at most).
    struct RoomRequest {
        std::optional<CreateRoom> create;
        std::optional<JoinRoom> join;
        std::string password;
        int hops = 0;
        bool retried = false;  // a join of a room not found yet is asked once more
    };
    RoomRequest m_request;
    std::optional<Redirect> m_redirect;  // followed once the transport's poll is over
    bool m_moving = false;               // on the way to another node: its welcome is not news
    bool m_repeat = false;               // welcomed there: the request goes again
    // The node the move started from: a node that does not answer sends the player back there,
    // where the request fails as any refused one does (the player stays connected).
    std::string m_originAddress;
    std::uint16_t m_originPort = 0;
    bool m_goBack = false, m_returning = false;
    int m_quietLobbyJoins = 0;  // lobby answers that only follow a move

    // The service's nodes as it last named them (for the configured address they were learnt
    // through), the node whose connection was lost last, and the rest of a connect's order.
    // The node that names them names itself first.
    std::vector<NodeAt> m_clusterNodes;
    NodeAt m_clusterOf;
    double m_paceShift = 0;
    std::vector<NodeAt> m_lostNodes;
    bool m_nodesNamedHere = false;  // the list came over this connection (its first is this node)
    std::vector<NodeAt> m_fallbacks;
    bool m_tryNext = false;
    // A join answered "room not found" by a node of a cluster goes once more after a moment:
    // a room made on another node a few milliseconds ago is not known here yet.
    double m_retryJoinAt = 0;

    std::string m_gameVersion, m_nickName, m_connectRegion;
    Properties m_localProperties;
    bool m_offline = false, m_syncScene = false, m_queueRunning = true, m_polling = false;
};

}  // namespace eng::net
