#pragma once

// The multiplayer client: connection, lobby, rooms, players, calls, events and streams.
// A plain object, usable without an engine: the owner calls poll() regularly (the game once a
// frame), and poll() delivers every notification on the caller's thread, in the order the
// service sent them. Requests return at once; their outcome arrives as a notification.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/protocol.hpp"
#include "platform/net/settings.hpp"
#include "platform/net/value.hpp"

namespace eng::net {

// The room property that holds a room's password in the game's data. The client never sends
// it as a property: it becomes the room's password, which the server keeps as a salted hash.
inline constexpr std::string_view kPasswordProperty = "Password";

enum class ClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    Joining,
    InRoom,
    Leaving,
    Disconnecting
};
std::string_view stateName(ClientState state);

struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    std::uint8_t maxPlayers = 0;  // 0: no limit
    Properties customRoomProperties;
    std::vector<std::string> customRoomPropertiesForLobby;
    std::string password;  // a "Password" custom property is moved here
};

struct Player {
    int actorNumber = 0;
    std::string nickName;
    Properties customProperties;
    bool isLocal = false;
    bool isMasterClient = false;
};

struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isVisible = true, isOpen = true;
    bool locked = false;  // has a password; the password itself is never listed
    Properties customProperties;
};

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isVisible = true, isOpen = true, locked = false;
    Properties customProperties;
    std::string scene;  // the scene the room plays, for synchronised loading
    std::vector<Player> players;
    int masterClient = 0;
    int playerCount() const { return int(players.size()); }
};

struct InstantiateInfo {
    int actor = 0;
    std::string prefab;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::uint8_t group = 0;
    std::vector<std::int32_t> viewIds;
};

enum class DisconnectCause { None, ClientRequest, ConnectFailed, ServerClosed, Timeout, Refused };
std::string_view causeName(DisconnectCause cause);

// Notifications; override what you need. Called from poll() only.
class ClientListener {
  public:
    virtual ~ClientListener() = default;
    virtual void onConnectedToMaster() {}
    virtual void onDisconnected(DisconnectCause) {}
    virtual void onJoinedLobby() {}
    virtual void onRoomListUpdate(const std::vector<RoomInfo>&) {}
    virtual void onCreatedRoom() {}
    virtual void onCreateRoomFailed(ErrorCode, const std::string&) {}
    virtual void onJoinedRoom() {}
    virtual void onJoinRoomFailed(ErrorCode, const std::string&) {}
    virtual void onLeftRoom() {}
    virtual void onPlayerEnteredRoom(const Player&) {}
    virtual void onPlayerLeftRoom(const Player&) {}
    virtual void onMasterClientSwitched(const Player&) {}
    virtual void onPlayerPropertiesUpdate(const Player&) {}
    virtual void onRoomPropertiesUpdate() {}
    virtual void onError(ErrorCode, const std::string&) {}
    // Room traffic.
    virtual void onLoadScene(const std::string&) {}
    virtual void onInstantiate(const InstantiateInfo&) {}
    virtual void onRpc(int /*sender*/, std::int32_t /*viewId*/, const std::string& /*method*/,
                       const ValueArray&) {}
    virtual void onStream(int /*sender*/, std::int32_t /*viewId*/, const Bytes&) {}
};

// Makes and owns an in-process server when nothing answers on this machine.
class LocalServer {
  public:
    virtual ~LocalServer() = default;
    virtual std::uint16_t port() const = 0;
};
using LocalServerFactory =
    std::function<std::unique_ptr<LocalServer>(const std::string& address, std::uint16_t port)>;

using EventReceiver = std::function<void(std::uint8_t code, const Value& content, int sender)>;

class Client {
  public:
    explicit Client(ServiceSettings settings = {});
    ~Client();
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
    ClientState state() const { return m_state; }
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
    int localActor() const { return m_localActor; }

    // --- lobby ---
    bool joinLobby();
    bool inLobby() const { return m_inLobby; }
    const std::vector<RoomInfo>& roomList() const { return m_roomList; }

    // --- rooms ---
    // True when the request could be sent; the room exists once onCreatedRoom arrives.
    bool createRoom(std::string_view name, RoomOptions options = {});
    bool joinRoom(std::string_view name, std::string_view password = "");
    bool leaveRoom(bool becomeInactive = true);
    bool inRoom() const { return m_state == ClientState::InRoom; }
    const Room* currentRoom() const { return m_room ? &*m_room : nullptr; }
    bool isMasterClient() const;
    const Player* player(int actor) const;
    bool setRoomVisible(bool visible);
    bool setRoomOpen(bool open);
    bool setRoomProperties(const Properties& properties);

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
    int addEventReceiver(EventReceiver receiver);
    void removeEventReceiver(int id);
    bool sendStream(std::vector<StreamEntry> entries);

    // --- delivery ---
    // Services the connection and delivers queued notifications in order.
    void poll();
    // While off, poll() still receives but holds notifications back (a scene is loading).
    void setMessageQueueRunning(bool running) { m_queueRunning = running; }
    bool messageQueueRunning() const { return m_queueRunning; }
    std::size_t pendingNotifications() const;

    struct Stats {
        std::uint64_t sentBytes = 0, receivedBytes = 0, sentMessages = 0, receivedMessages = 0, rejected = 0;
    };
    Stats stats() const;

  private:
    struct Impl;
    struct Incoming;
    bool startConnect(const std::string& region, std::string_view gameVersion);
    bool send(const Message& message, bool reliable = true);
    void deliver(Incoming& item);
    void apply(Message& message);
    void queueLocal(Message message);
    void dropConnection(DisconnectCause cause);
    void offlineRequest(const Message& message);
    void afterJoined();

    ServiceSettings m_settings;
    std::unique_ptr<Impl> m_impl;
    ClientListener* m_listener = nullptr;
    LocalServerFactory m_localServerFactory;
    std::unique_ptr<LocalServer> m_localServer;

    ClientState m_state = ClientState::Disconnected;
    std::string m_region, m_gameVersion, m_nickName;
    Properties m_localProperties;
    bool m_offline = false, m_syncScene = false, m_inLobby = false, m_queueRunning = true, m_polling = false;
    bool m_leaving = false;
    std::vector<RoomInfo> m_roomList;
    std::optional<Room> m_room;
    std::string m_pendingScene;
    int m_localActor = 0;
    std::int32_t m_nextView = 1;
    std::uint32_t m_sceneEpoch = 0;  // the room's scene changes this client has seen or made
    std::vector<std::pair<int, EventReceiver>> m_eventReceivers;
    int m_nextReceiverId = 1;
};

}  // namespace eng::net
