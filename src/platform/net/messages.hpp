#pragma once

// Every message of the wire protocol, each described once: its name, who sends it, its
// channel, and its fields in wire order with the rules they are held to. A message goes as
// one msgpack array, [type, fields...], where the type is its place in `Message` plus one;
// encoding, decoding, the senders' checks and the names all come from these lists.
//
// `fields(f)` calls `f(name, field, rules...)` for each field, the way components list their
// scene fields; a list of structs, or a struct field, travels as an array of its own fields.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/value.hpp"
#include "platform/net/wire.hpp"

namespace eng::net {

// The greeting carries each side's public key of the session's key exchange
// (session_keys.hpp); a client without one (empty) cannot send passwords.
struct Hello {
    static constexpr MessageKind kKind{"Hello", Sender::Client};
    std::uint32_t protocol = kProtocolVersion;
    std::string gameVersion, region, name;
    Bytes publicKey;
    template <class F>
    void fields(F& f) {
        f("protocol", protocol);
        f("game version", gameVersion, Limits::kMaxGameVersion);
        f("region", region, Limits::kMaxRegion);
        f("name", name, Limits::kMaxPlayerName);
        f("public key", publicKey, kPublicKeyBytes);
    }
};

struct Welcome {
    static constexpr MessageKind kKind{"Welcome", Sender::Server};
    std::string region;
    std::int32_t peerId = 0;
    Bytes publicKey;
    template <class F>
    void fields(F& f) {
        f("region", region, Limits::kMaxRegion);
        f("peer id", peerId, kActorOrNobodyRange);
        f("public key", publicKey, kPublicKeyBytes);
    }
};

struct ErrorReply {
    static constexpr MessageKind kKind{"ErrorReply", Sender::Server};
    ErrorCode code = ErrorCode::None;
    std::string text;
    template <class F>
    void fields(F& f) {
        f("error code", code);
        f("error text", text, Limits::kMaxText);
    }
};

struct JoinLobby {
    static constexpr MessageKind kKind{"JoinLobby", Sender::Client};
    template <class F>
    void fields(F&) {}
};

struct LobbyJoined {
    static constexpr MessageKind kKind{"LobbyJoined", Sender::Server};
    template <class F>
    void fields(F&) {}
};

struct RoomSummary {
    std::string name;
    std::int32_t playerCount = 0;
    std::int32_t maxPlayers = 0;  // 0: no limit
    bool visible = true, open = true, locked = false;
    Properties properties;  // only the keys listed for the lobby
    bool operator==(const RoomSummary&) const = default;
    template <class F>
    void fields(F& f) {
        f("room name", name, Limits::kMaxRoomName);
        f("player count", playerCount, Range{0, 255});
        f("player limit", maxPlayers, Range{0, 255});
        f("visible", visible);
        f("open", open);
        f("locked", locked);
        f("properties", properties);
    }
};

struct RoomList {
    static constexpr MessageKind kKind{"RoomList", Sender::Server};
    std::vector<RoomSummary> rooms;
    template <class F>
    void fields(F& f) {
        f("rooms", rooms, MaxCount{Limits::kMaxListedRooms});
    }
};

// The first rooms of a lobby's list when the list is too long for one message; the RoomList
// that follows ends it.
struct RoomListPart {
    static constexpr MessageKind kKind{"RoomListPart", Sender::Server};
    std::vector<RoomSummary> rooms;
    template <class F>
    void fields(F& f) {
        f("rooms", rooms, MaxCount{Limits::kMaxListedRooms});
    }
};

struct CreateRoom {
    static constexpr MessageKind kKind{"CreateRoom", Sender::Client};
    std::string name;
    std::uint8_t maxPlayers = 0;
    bool visible = true, open = true;
    Properties properties;
    std::vector<std::string> lobbyKeys;
    Bytes sealedPassword;  // sealed with the session's keys; empty for an open room
    Properties playerProperties;
    // Asked again at the node the service chose for it: made there if that node can hold it
    // at all, never sent on again (its load may have grown since the choice was made).
    bool placed = false;
    template <class F>
    void fields(F& f) {
        f("room name", name, Limits::kMaxRoomName);
        f("player limit", maxPlayers);
        f("visible", visible);
        f("open", open);
        f("properties", properties);
        f("lobby keys", lobbyKeys, MaxCount{Limits::kMaxProperties}, Limits::kMaxKey);
        f("password", sealedPassword, kMaxSealedPassword);
        f("player properties", playerProperties);
        f("placed", placed);
    }
};

struct JoinRoom {
    static constexpr MessageKind kKind{"JoinRoom", Sender::Client};
    std::string name;
    Bytes sealedPassword;  // sealed with the session's keys; empty for no attempt
    Properties playerProperties;
    template <class F>
    void fields(F& f) {
        f("room name", name, Limits::kMaxRoomName);
        f("password", sealedPassword, kMaxSealedPassword);
        f("player properties", playerProperties);
    }
};

struct PlayerInfo {
    std::int32_t actor = 0;
    std::string name;
    Properties properties;
    bool operator==(const PlayerInfo&) const = default;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorRange);
        f("player name", name, Limits::kMaxPlayerName);
        f("properties", properties);
    }
};

struct JoinFailed {
    static constexpr MessageKind kKind{"JoinFailed", Sender::Server};
    bool create = false;
    ErrorCode code = ErrorCode::None;
    std::string text;
    template <class F>
    void fields(F& f) {
        f("create", create);
        f("error code", code);
        f("error text", text, Limits::kMaxText);
    }
};

struct Joined {
    static constexpr MessageKind kKind{"Joined", Sender::Server};
    bool created = false;
    std::string room;
    std::uint8_t maxPlayers = 0;
    bool visible = true, open = true, locked = false;
    Properties properties;
    std::string scene;
    std::int32_t actor = 0, master = 0;
    std::vector<PlayerInfo> players;
    std::uint32_t sceneEpoch = 0;  // how many times the room's scene has changed
    template <class F>
    void fields(F& f) {
        f("created", created);
        f("room name", room, Limits::kMaxRoomName);
        f("player limit", maxPlayers);
        f("visible", visible);
        f("open", open);
        f("locked", locked);
        f("properties", properties);
        f("scene", scene, Limits::kMaxSceneName);
        f("actor", actor, kActorRange);
        f("master", master, kActorOrNobodyRange);
        f("players", players, MaxCount{Limits::kMaxPlayersListed});
        f("scene epoch", sceneEpoch);
    }
};

// The first players of a room being joined when they are too many for one message; the
// Joined that follows holds the rest.
struct PlayerListPart {
    static constexpr MessageKind kKind{"PlayerListPart", Sender::Server};
    std::vector<PlayerInfo> players;
    template <class F>
    void fields(F& f) {
        f("players", players, MaxCount{Limits::kMaxPlayersListed});
    }
};

struct LeaveRoom {
    static constexpr MessageKind kKind{"LeaveRoom", Sender::Client};
    bool becomeInactive = false;
    template <class F>
    void fields(F& f) {
        f("become inactive", becomeInactive);
    }
};

struct Left {
    static constexpr MessageKind kKind{"Left", Sender::Server};
    template <class F>
    void fields(F&) {}
};

struct PlayerJoined {
    static constexpr MessageKind kKind{"PlayerJoined", Sender::Server};
    PlayerInfo player;
    template <class F>
    void fields(F& f) {
        f("player", player);
    }
};

struct PlayerLeft {
    static constexpr MessageKind kKind{"PlayerLeft", Sender::Server};
    std::int32_t actor = 0;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorRange);
    }
};

struct MasterChanged {
    static constexpr MessageKind kKind{"MasterChanged", Sender::Server};
    std::int32_t actor = 0;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorOrNobodyRange);
    }
};

struct SetName {
    static constexpr MessageKind kKind{"SetName", Sender::Client};
    std::string name;
    template <class F>
    void fields(F& f) {
        f("name", name, Limits::kMaxPlayerName);
    }
};

struct SetPlayerProperties {
    static constexpr MessageKind kKind{"SetPlayerProperties", Sender::Client};
    Properties properties;  // merged; a nil value removes the key
    template <class F>
    void fields(F& f) {
        f("properties", properties);
    }
};

struct PlayerChanged {
    static constexpr MessageKind kKind{"PlayerChanged", Sender::Server};
    PlayerInfo player;
    template <class F>
    void fields(F& f) {
        f("player", player);
    }
};

struct SetRoom {
    static constexpr MessageKind kKind{"SetRoom", Sender::Client};
    std::int8_t visible = -1, open = -1;  // -1 leaves the flag as it is
    Properties properties;                // merged; a nil value removes the key
    template <class F>
    void fields(F& f) {
        f("visible", visible, Range{-1, 1});
        f("open", open, Range{-1, 1});
        f("properties", properties);
    }
};

struct RoomChanged {
    static constexpr MessageKind kKind{"RoomChanged", Sender::Server};
    bool visible = true, open = true;
    Properties properties;
    template <class F>
    void fields(F& f) {
        f("visible", visible);
        f("open", open);
        f("properties", properties);
    }
};

struct LoadScene {
    static constexpr MessageKind kKind{"LoadScene", Sender::Either};
    std::string scene;
    std::uint32_t epoch = 0;  // filled in by the server: the room's scene count after this change
    template <class F>
    void fields(F& f) {
        f("scene", scene, Limits::kMaxSceneName, kNotEmpty);
        f("scene epoch", epoch);
    }
};

// Networked creation. The creator picks the view ids (its actor number's range), so its
// local copy exists before the server has heard of it.
struct Instantiate {
    static constexpr MessageKind kKind{"Instantiate", Sender::Either};
    std::int32_t actor = 0;  // filled in by the server
    std::string prefab;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
    std::uint8_t group = 0;
    std::vector<std::int32_t> viewIds;
    // The room's scene count as the creator knew it: a creation made in a scene the room has
    // since left (sent before the creator heard of the change) is dropped, not replayed.
    std::uint32_t epoch = 0;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorOrNobodyRange);
        f("prefab", prefab, Limits::kMaxPrefabName, kNotEmpty);
        f("position", position);
        f("rotation", rotation);
        f("group", group);
        f("view ids", viewIds, MaxCount{Limits::kMaxViewsPerCreation}, kViewIdRange);
        f("scene epoch", epoch);
    }
};

struct Rpc {
    static constexpr MessageKind kKind{"Rpc", Sender::Either};
    std::int32_t actor = 0;  // filled in by the server
    std::int32_t viewId = 0;
    std::string method;
    ValueArray args;
    RpcTarget target = RpcTarget::All;
    bool buffered = false;
    std::uint32_t epoch = 0;  // as for creations: a call made in a scene the room has left is dropped
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorOrNobodyRange);
        f("view id", viewId, kViewIdRange);
        f("method", method, Limits::kMaxMethodName, kNotEmpty);
        f("arguments", args, MaxCount{Limits::kMaxArgs}, kContent);
        f("target", target);
        f("buffered", buffered);
        f("scene epoch", epoch);
    }
};

struct Event {
    static constexpr MessageKind kKind{"Event", Sender::Either};
    std::int32_t actor = 0;  // filled in by the server
    std::uint8_t code = 0;
    Value content;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorOrNobodyRange);
        f("event code", code);
        f("event content", content, kContent);
    }
};

struct StreamEntry {
    std::int32_t viewId = 0;
    Bytes data;
    template <class F>
    void fields(F& f) {
        f("view id", viewId, kViewIdRange);
        f("stream data", data, Limits::kMaxStreamBytes);
    }
};

struct Stream {
    static constexpr MessageKind kKind{"Stream", Sender::Either, kStreamChannel};
    std::int32_t actor = 0;  // filled in by the server
    std::vector<StreamEntry> entries;
    template <class F>
    void fields(F& f) {
        f("actor", actor, kActorOrNobodyRange);
        f("stream entries", entries, MaxCount{Limits::kMaxStreamEntries});
    }
};

// Every stream update one recipient gets in one of the server's send ticks, in one datagram
// (several when they do not fit one): unreliable and sequenced like a single Stream, so a late
// batch is dropped whole and a lost one loses only its tick's updates.
struct StreamBatch {
    static constexpr MessageKind kKind{"StreamBatch", Sender::Server, kStreamChannel};
    std::vector<Stream> streams;
    template <class F>
    void fields(F& f) {
        f("streams", streams, kPackedStreams);
    }
};

struct Ping {
    static constexpr MessageKind kKind{"Ping", Sender::Either};
    template <class F>
    void fields(F&) {}
};

// A room to create or join is served by another node of the service: the client goes there
// (one reconnection, the same player) and asks again. The password, if any, is sealed anew for
// that node, which alone holds the room's.
struct Redirect {
    static constexpr MessageKind kKind{"Redirect", Sender::Server};
    bool create = false;
    std::string host;
    std::int32_t port = 0;
    template <class F>
    void fields(F& f) {
        f("create", create);
        f("host", host, Limits::kMaxHostName, kNotEmpty);
        f("port", port, Range{1, 65535});
    }
};

// Where the nodes of the service are, the sending node first (a client behind a load balancer
// learns which one it is on), sent after the welcome and again when they change: a client whose
// node goes away reconnects to one of the others.
struct NodeAt {
    std::string host;
    std::int32_t port = 0;
    template <class F>
    void fields(F& f) {
        f("host", host, Limits::kMaxHostName, kNotEmpty);
        f("port", port, Range{1, 65535});
    }
    bool operator==(const NodeAt&) const = default;
};

struct ClusterNodes {
    static constexpr MessageKind kKind{"ClusterNodes", Sender::Server};
    std::vector<NodeAt> nodes;
    template <class F>
    void fields(F& f) {
        f("nodes", nodes, MaxCount{Limits::kMaxClusterNodes});
    }
};

// The server reads and relays in ticks, and room-mates' poses that reach it in the same tick go
// to each of them in one datagram rather than one each. It asks a player who streams at the
// room's cadence to send its poses this much later (earlier when negative), so they reach it in
// the room's own tick. Rare: once a player is in step it is sent no more.
struct Pace {
    static constexpr MessageKind kKind{"Pace", Sender::Server};
    std::int32_t shiftMicros = 0;
    template <class F>
    void fields(F& f) {
        f("pace shift", shiftMicros, Range{-1'000'000, 1'000'000});
    }
};

// The order is the wire's: a message's type number is its place here plus one, so a kind
// keeps its place and new kinds go at the end.
using Message =
    std::variant<Hello, Welcome, ErrorReply, JoinLobby, LobbyJoined, RoomList, CreateRoom, JoinRoom,
                 JoinFailed, Joined, LeaveRoom, Left, PlayerJoined, PlayerLeft, MasterChanged, SetName,
                 SetPlayerProperties, PlayerChanged, SetRoom, RoomChanged, LoadScene, Instantiate, Rpc, Event,
                 Stream, Ping, RoomListPart, PlayerListPart, StreamBatch, Redirect, ClusterNodes, Pace>;

}  // namespace eng::net
