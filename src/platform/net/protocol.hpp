#pragma once

// The wire protocol shared by the client and the server. Each message is one msgpack array,
// [type, fields...], sent on one of two ENet channels: reliable ordered for control, calls and
// events, unreliable sequenced for state streams. Decoding checks every type, size and count
// against the limits below before a message is handed on; anything else is refused with a
// reason, never trusted.
//
// The protocol version travels in the connect request and in Hello; a peer with another
// version is refused at the door.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/net/value.hpp"

namespace eng::net {

inline constexpr std::uint32_t kProtocolVersion = 2;

// View ids: 1..999 belong to the scene (controlled by the master client); an actor's own
// views are actor * 1000 + 1 .. actor * 1000 + 999.
inline constexpr std::int32_t kViewsPerActor = 1000;
inline constexpr std::int32_t ownerOfView(std::int32_t viewId) {
    return viewId / kViewsPerActor;
}

enum Channel : std::uint8_t { kReliableChannel = 0, kStreamChannel = 1, kChannelCount = 2 };

// Sizes and counts every decoded message is held to.
struct Limits {
    static constexpr std::size_t kMaxClientMessage = 8 * 1024;    // bytes, client to server
    static constexpr std::size_t kMaxServerMessage = 256 * 1024;  // bytes, server to client (room lists)
    static constexpr std::size_t kMaxPlayerName = 32;             // bytes of UTF-8
    static constexpr std::size_t kMaxRoomName = 64;
    static constexpr std::size_t kMaxGameVersion = 16;
    static constexpr std::size_t kMaxRegion = 8;
    static constexpr std::size_t kMaxPassword = 64;
    static constexpr std::size_t kMaxKey = 32;             // property keys
    static constexpr std::size_t kMaxProperties = 16;      // entries of one table
    static constexpr std::size_t kMaxPropertyBytes = 256;  // one property value, encoded
    static constexpr std::size_t kMaxText = 512;           // any string inside a value
    static constexpr std::size_t kMaxArray = 64;           // elements of an array value
    static constexpr int kMaxDepth = 4;                    // arrays nested in values
    static constexpr std::size_t kMaxMethodName = 64;
    static constexpr std::size_t kMaxArgs = 8;
    static constexpr std::size_t kMaxContentBytes = 2048;  // an event's content or a call's arguments
    static constexpr std::size_t kMaxPrefabName = 64;
    static constexpr std::size_t kMaxSceneName = 64;
    static constexpr std::size_t kMaxViewsPerCreation = 16;
    static constexpr std::size_t kMaxStreamEntries = 32;
    static constexpr std::size_t kMaxStreamBytes = 256;  // one view's serialised state
    static constexpr std::size_t kMaxListedRooms = 1000;
    static constexpr std::size_t kMaxPlayersListed = 255;
};

// Why the server refused a request.
enum class ErrorCode : std::uint8_t {
    None = 0,
    BadMessage,  // malformed or oversized
    NotAllowed,  // wrong state for this request (not in a lobby, not the master client...)
    RateLimited,
    RoomNotFound,
    RoomFull,
    RoomClosed,
    WrongPassword,
    NameTaken,
    TooManyRooms,
    VersionMismatch,
    ServerFull,
};
std::string_view errorName(ErrorCode code);

enum class RpcTarget : std::uint8_t { All = 0, Others = 1, MasterClient = 2 };

struct Hello {
    std::uint32_t protocol = kProtocolVersion;
    std::string gameVersion, region, name;
};
struct Welcome {
    std::string region;
    std::int32_t peerId = 0;
};
struct ErrorReply {
    ErrorCode code = ErrorCode::None;
    std::string text;
};
struct JoinLobby {};
struct LobbyJoined {};
struct RoomSummary {
    std::string name;
    std::int32_t playerCount = 0;
    std::int32_t maxPlayers = 0;  // 0: no limit
    bool visible = true, open = true, locked = false;
    Properties properties;  // only the keys listed for the lobby
    bool operator==(const RoomSummary&) const = default;
};
struct RoomList {
    std::vector<RoomSummary> rooms;
};
struct CreateRoom {
    std::string name;
    std::uint8_t maxPlayers = 0;
    bool visible = true, open = true;
    Properties properties;
    std::vector<std::string> lobbyKeys;
    std::string password;  // "" for an open room
    Properties playerProperties;
};
struct JoinRoom {
    std::string name, password;
    Properties playerProperties;
};
struct PlayerInfo {
    std::int32_t actor = 0;
    std::string name;
    Properties properties;
    bool operator==(const PlayerInfo&) const = default;
};
struct JoinFailed {
    bool create = false;
    ErrorCode code = ErrorCode::None;
    std::string text;
};
struct Joined {
    bool created = false;
    std::string room;
    std::uint8_t maxPlayers = 0;
    bool visible = true, open = true, locked = false;
    Properties properties;
    std::string scene;
    std::int32_t actor = 0, master = 0;
    std::vector<PlayerInfo> players;
    std::uint32_t sceneEpoch = 0;  // how many times the room's scene has changed
};
struct LeaveRoom {
    bool becomeInactive = false;
};
struct Left {};
struct PlayerJoined {
    PlayerInfo player;
};
struct PlayerLeft {
    std::int32_t actor = 0;
};
struct MasterChanged {
    std::int32_t actor = 0;
};
struct SetName {
    std::string name;
};
struct SetPlayerProperties {
    Properties properties;  // merged; a nil value removes the key
};
struct PlayerChanged {
    PlayerInfo player;
};
struct SetRoom {
    std::int8_t visible = -1, open = -1;  // -1 leaves the flag as it is
    Properties properties;                // merged; a nil value removes the key
};
struct RoomChanged {
    bool visible = true, open = true;
    Properties properties;
};
struct LoadScene {
    std::string scene;
    std::uint32_t epoch = 0;  // filled in by the server: the room's scene count after this change
};
// Networked creation. The creator picks the view ids (its actor number's range), so its
// local copy exists before the server has heard of it.
struct Instantiate {
    std::int32_t actor = 0;  // filled in by the server
    std::string prefab;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
    std::uint8_t group = 0;
    std::vector<std::int32_t> viewIds;
    // The room's scene count as the creator knew it: a creation made in a scene the room has
    // since left (sent before the creator heard of the change) is dropped, not replayed.
    std::uint32_t epoch = 0;
};
struct Rpc {
    std::int32_t actor = 0;  // filled in by the server
    std::int32_t viewId = 0;
    std::string method;
    ValueArray args;
    RpcTarget target = RpcTarget::All;
    bool buffered = false;
    std::uint32_t epoch = 0;  // as for creations: a call made in a scene the room has left is dropped
};
struct Event {
    std::int32_t actor = 0;  // filled in by the server
    std::uint8_t code = 0;
    Value content;
};
struct StreamEntry {
    std::int32_t viewId = 0;
    Bytes data;
};
struct Stream {
    std::int32_t actor = 0;  // filled in by the server
    std::vector<StreamEntry> entries;
};
struct Ping {};

using Message = std::variant<Hello, Welcome, ErrorReply, JoinLobby, LobbyJoined, RoomList, CreateRoom,
                             JoinRoom, JoinFailed, Joined, LeaveRoom, Left, PlayerJoined, PlayerLeft,
                             MasterChanged, SetName, SetPlayerProperties, PlayerChanged, SetRoom, RoomChanged,
                             LoadScene, Instantiate, Rpc, Event, Stream, Ping>;

// Which side may send a message; a decoder refuses messages of the other side.
enum class Direction { ToServer, ToClient };

std::vector<std::uint8_t> encode(const Message& message);
// Null (with the reason in `error`) for anything malformed, oversized or not meant for this side.
std::optional<Message> decode(std::span<const std::uint8_t> bytes, Direction direction,
                              std::string* error = nullptr);

std::string_view messageName(const Message& message);
// The channel a message goes on (streams: unreliable; everything else: reliable).
Channel channelOf(const Message& message);

// The region codes the service runs.
inline constexpr std::array<std::string_view, 8> kRegions = {"ru",  "eu", "sa",  "us",
                                                             "usw", "kr", "cae", "asia"};
bool knownRegion(std::string_view code);

// Checks a property table against the limits (also used before sending, to fail early).
bool validProperties(const Properties& properties, std::string* error = nullptr);
std::size_t encodedSize(const Value& value);
// Whether a call's arguments or an event's content pass the decoder's checks (string and
// array lengths, nesting, finite numbers, encoded size), so a sender can refuse it up front
// instead of having the server refuse it (and count it against the sender).
bool validContent(const Value& content, std::string* error = nullptr);

}  // namespace eng::net
