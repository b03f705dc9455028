#pragma once

// The client's vocabulary for game code: its states, rooms and players as the game sees them,
// the options of a new room, and the notifications a listener hears.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/value.hpp"
#include "platform/net/wire.hpp"

namespace eng::net {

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

enum class DisconnectCause { None, ClientRequest, ConnectFailed, ServerClosed, Timeout, Refused };
std::string_view causeName(DisconnectCause cause);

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

// Notifications; override what you need. Called from the client's poll() only.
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

}  // namespace eng::net
