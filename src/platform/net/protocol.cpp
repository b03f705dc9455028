#include "platform/net/protocol.hpp"

#include <cmath>
#include <exception>

#include <msgpack.hpp>

namespace eng::net {
namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// --- encoding ------------------------------------------------------------------------------

void packString(Packer& p, std::string_view s) {
    p.pack_str(std::uint32_t(s.size()));
    p.pack_str_body(s.data(), std::uint32_t(s.size()));
}

void packValue(Packer& p, const Value& value) {
    struct Visitor {
        Packer& p;
        void operator()(std::monostate) const { p.pack_nil(); }
        void operator()(bool b) const { b ? p.pack_true() : p.pack_false(); }
        void operator()(std::int64_t i) const { p.pack_int64(i); }
        void operator()(double d) const {
            // Floats that survive the round trip go as 4 bytes: poses and tuning values mostly do.
            if (double(float(d)) == d)
                p.pack_float(float(d));
            else
                p.pack_double(d);
        }
        void operator()(const std::string& s) const { packString(p, s); }
        void operator()(const Bytes& b) const {
            p.pack_bin(std::uint32_t(b.size()));
            p.pack_bin_body(reinterpret_cast<const char*>(b.data()), std::uint32_t(b.size()));
        }
        void operator()(const ValueArray& a) const {
            p.pack_array(std::uint32_t(a.size()));
            for (auto& e : a)
                packValue(p, e);
        }
    };
    std::visit(Visitor{p}, value.v);
}

void packProperties(Packer& p, const Properties& props) {
    p.pack_map(std::uint32_t(props.size()));
    for (auto& [k, v] : props) {
        packString(p, k);
        packValue(p, v);
    }
}

void packStrings(Packer& p, const std::vector<std::string>& list) {
    p.pack_array(std::uint32_t(list.size()));
    for (auto& s : list)
        packString(p, s);
}

void packPlayer(Packer& p, const PlayerInfo& info) {
    p.pack_array(3);
    p.pack_int32(info.actor);
    packString(p, info.name);
    packProperties(p, info.properties);
}

struct Encoder {
    Packer& p;
    std::uint8_t type;

    void head(std::uint32_t fields) {
        p.pack_array(fields + 1);
        p.pack_uint8(type);
    }
    void operator()(const Hello& m) {
        head(4);
        p.pack_uint32(m.protocol);
        packString(p, m.gameVersion);
        packString(p, m.region);
        packString(p, m.name);
    }
    void operator()(const Welcome& m) {
        head(2);
        packString(p, m.region);
        p.pack_int32(m.peerId);
    }
    void operator()(const ErrorReply& m) {
        head(2);
        p.pack_uint8(std::uint8_t(m.code));
        packString(p, m.text);
    }
    void operator()(const JoinLobby&) { head(0); }
    void operator()(const LobbyJoined&) { head(0); }
    void operator()(const RoomList& m) {
        head(1);
        p.pack_array(std::uint32_t(m.rooms.size()));
        for (auto& r : m.rooms) {
            p.pack_array(7);
            packString(p, r.name);
            p.pack_int32(r.playerCount);
            p.pack_int32(r.maxPlayers);
            r.visible ? p.pack_true() : p.pack_false();
            r.open ? p.pack_true() : p.pack_false();
            r.locked ? p.pack_true() : p.pack_false();
            packProperties(p, r.properties);
        }
    }
    void operator()(const CreateRoom& m) {
        head(8);
        packString(p, m.name);
        p.pack_uint8(m.maxPlayers);
        m.visible ? p.pack_true() : p.pack_false();
        m.open ? p.pack_true() : p.pack_false();
        packProperties(p, m.properties);
        packStrings(p, m.lobbyKeys);
        packString(p, m.password);
        packProperties(p, m.playerProperties);
    }
    void operator()(const JoinRoom& m) {
        head(3);
        packString(p, m.name);
        packString(p, m.password);
        packProperties(p, m.playerProperties);
    }
    void operator()(const JoinFailed& m) {
        head(3);
        m.create ? p.pack_true() : p.pack_false();
        p.pack_uint8(std::uint8_t(m.code));
        packString(p, m.text);
    }
    void operator()(const Joined& m) {
        head(12);
        m.created ? p.pack_true() : p.pack_false();
        packString(p, m.room);
        p.pack_uint8(m.maxPlayers);
        m.visible ? p.pack_true() : p.pack_false();
        m.open ? p.pack_true() : p.pack_false();
        m.locked ? p.pack_true() : p.pack_false();
        packProperties(p, m.properties);
        packString(p, m.scene);
        p.pack_int32(m.actor);
        p.pack_int32(m.master);
        p.pack_array(std::uint32_t(m.players.size()));
        for (auto& pl : m.players)
            packPlayer(p, pl);
        p.pack_uint32(m.sceneEpoch);
    }
    void operator()(const LeaveRoom& m) {
        head(1);
        m.becomeInactive ? p.pack_true() : p.pack_false();
    }
    void operator()(const Left&) { head(0); }
    void operator()(const PlayerJoined& m) {
        head(1);
        packPlayer(p, m.player);
    }
    void operator()(const PlayerLeft& m) {
        head(1);
        p.pack_int32(m.actor);
    }
    void operator()(const MasterChanged& m) {
        head(1);
        p.pack_int32(m.actor);
    }
    void operator()(const SetName& m) {
        head(1);
        packString(p, m.name);
    }
    void operator()(const SetPlayerProperties& m) {
        head(1);
        packProperties(p, m.properties);
    }
    void operator()(const PlayerChanged& m) {
        head(1);
        packPlayer(p, m.player);
    }
    void operator()(const SetRoom& m) {
        head(3);
        p.pack_int8(m.visible);
        p.pack_int8(m.open);
        packProperties(p, m.properties);
    }
    void operator()(const RoomChanged& m) {
        head(3);
        m.visible ? p.pack_true() : p.pack_false();
        m.open ? p.pack_true() : p.pack_false();
        packProperties(p, m.properties);
    }
    void operator()(const LoadScene& m) {
        head(2);
        packString(p, m.scene);
        p.pack_uint32(m.epoch);
    }
    void operator()(const Instantiate& m) {
        head(7);
        p.pack_int32(m.actor);
        packString(p, m.prefab);
        p.pack_array(3);
        for (float f : m.position)
            p.pack_float(f);
        p.pack_array(4);
        for (float f : m.rotation)
            p.pack_float(f);
        p.pack_uint8(m.group);
        p.pack_array(std::uint32_t(m.viewIds.size()));
        for (auto id : m.viewIds)
            p.pack_int32(id);
        p.pack_uint32(m.epoch);
    }
    void operator()(const Rpc& m) {
        head(7);
        p.pack_int32(m.actor);
        p.pack_int32(m.viewId);
        packString(p, m.method);
        p.pack_array(std::uint32_t(m.args.size()));
        for (auto& a : m.args)
            packValue(p, a);
        p.pack_uint8(std::uint8_t(m.target));
        m.buffered ? p.pack_true() : p.pack_false();
        p.pack_uint32(m.epoch);
    }
    void operator()(const Event& m) {
        head(3);
        p.pack_int32(m.actor);
        p.pack_uint8(m.code);
        packValue(p, m.content);
    }
    void operator()(const Stream& m) {
        head(2);
        p.pack_int32(m.actor);
        p.pack_array(std::uint32_t(m.entries.size()));
        for (auto& e : m.entries) {
            p.pack_array(2);
            p.pack_int32(e.viewId);
            p.pack_bin(std::uint32_t(e.data.size()));
            p.pack_bin_body(reinterpret_cast<const char*>(e.data.data()), std::uint32_t(e.data.size()));
        }
    }
    void operator()(const Ping&) { head(0); }
};

// --- decoding ------------------------------------------------------------------------------

// Thrown only inside this file, caught in decode(): the one place a bad message ends up.
struct Reject {
    std::string why;
};

[[noreturn]] void reject(std::string why) {
    throw Reject{std::move(why)};
}

std::string readString(const msgpack::object& o, std::size_t maxBytes, const char* what) {
    if (o.type != msgpack::type::STR) reject(std::string(what) + ": not a string");
    if (o.via.str.size > maxBytes) reject(std::string(what) + ": too long");
    return std::string(o.via.str.ptr, o.via.str.size);
}

std::int64_t readInt(const msgpack::object& o, std::int64_t lo, std::int64_t hi, const char* what) {
    std::int64_t v;
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        if (o.via.u64 > std::uint64_t(hi)) reject(std::string(what) + ": out of range");
        v = std::int64_t(o.via.u64);
    } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        v = o.via.i64;
    } else {
        reject(std::string(what) + ": not an integer");
    }
    if (v < lo || v > hi) reject(std::string(what) + ": out of range");
    return v;
}

bool readBool(const msgpack::object& o, const char* what) {
    if (o.type != msgpack::type::BOOLEAN) reject(std::string(what) + ": not a bool");
    return o.via.boolean;
}

float readFloat(const msgpack::object& o, const char* what) {
    double d;
    if (o.type == msgpack::type::FLOAT32 || o.type == msgpack::type::FLOAT64)
        d = o.via.f64;
    else if (o.type == msgpack::type::POSITIVE_INTEGER)
        d = double(o.via.u64);
    else if (o.type == msgpack::type::NEGATIVE_INTEGER)
        d = double(o.via.i64);
    else
        reject(std::string(what) + ": not a number");
    if (!std::isfinite(d) || std::fabs(d) > 1e30) reject(std::string(what) + ": not finite");
    return float(d);
}

const msgpack::object_array& readArray(const msgpack::object& o, std::size_t maxCount, const char* what) {
    if (o.type != msgpack::type::ARRAY) reject(std::string(what) + ": not an array");
    if (o.via.array.size > maxCount) reject(std::string(what) + ": too many elements");
    return o.via.array;
}

Value readValue(const msgpack::object& o, int depth) {
    switch (o.type) {
        case msgpack::type::NIL:
            return Value();
        case msgpack::type::BOOLEAN:
            return Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // msgpack writes integral floats as integers; one past int64 was such a float.
            if (o.via.u64 > std::uint64_t(INT64_MAX)) return Value(double(o.via.u64));
            return Value(std::int64_t(o.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(std::int64_t(o.via.i64));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            if (!std::isfinite(o.via.f64)) reject("value: not finite");
            return Value(o.via.f64);
        case msgpack::type::STR:
            return Value(readString(o, Limits::kMaxText, "value"));
        case msgpack::type::BIN: {
            if (o.via.bin.size > Limits::kMaxText) reject("value: bytes too long");
            auto* b = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
            return Value(Bytes(b, b + o.via.bin.size));
        }
        case msgpack::type::ARRAY: {
            if (depth >= Limits::kMaxDepth) reject("value: nested too deep");
            auto& a = readArray(o, Limits::kMaxArray, "value");
            ValueArray out;
            out.reserve(a.size);
            for (std::uint32_t i = 0; i < a.size; ++i)
                out.push_back(readValue(a.ptr[i], depth + 1));
            return Value(std::move(out));
        }
        default:
            reject("value: unsupported type");
    }
}

Properties readProperties(const msgpack::object& o) {
    if (o.type != msgpack::type::MAP) reject("properties: not a map");
    if (o.via.map.size > Limits::kMaxProperties) reject("properties: too many entries");
    Properties out;
    for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
        auto& kv = o.via.map.ptr[i];
        std::string key = readString(kv.key, Limits::kMaxKey, "property key");
        if (key.empty()) reject("property key: empty");
        Value v = readValue(kv.val, 1);
        if (encodedSize(v) > Limits::kMaxPropertyBytes) reject("property '" + key + "': value too large");
        if (!out.emplace(std::move(key), std::move(v)).second) reject("properties: duplicate key");
    }
    return out;
}

PlayerInfo readPlayer(const msgpack::object& o) {
    auto& a = readArray(o, 3, "player");
    if (a.size != 3) reject("player: wrong field count");
    PlayerInfo p;
    p.actor = std::int32_t(readInt(a.ptr[0], 1, INT32_MAX, "actor"));
    p.name = readString(a.ptr[1], Limits::kMaxPlayerName, "player name");
    p.properties = readProperties(a.ptr[2]);
    return p;
}

std::int32_t readViewId(const msgpack::object& o) {
    return std::int32_t(readInt(o, 1, INT32_MAX, "view id"));
}

std::int32_t readActor(const msgpack::object& o) {
    return std::int32_t(readInt(o, 0, INT32_MAX, "actor"));
}

// Field-by-field reader of one message body; a wrong field count is refused up front.
struct Body {
    const msgpack::object* f;
    const msgpack::object& operator[](std::size_t i) const { return f[i + 1]; }
};

template <class T>
constexpr std::size_t kFieldCount = 0;
template <>
constexpr std::size_t kFieldCount<Hello> = 4;
template <>
constexpr std::size_t kFieldCount<Welcome> = 2;
template <>
constexpr std::size_t kFieldCount<ErrorReply> = 2;
template <>
constexpr std::size_t kFieldCount<RoomList> = 1;
template <>
constexpr std::size_t kFieldCount<CreateRoom> = 8;
template <>
constexpr std::size_t kFieldCount<JoinRoom> = 3;
template <>
constexpr std::size_t kFieldCount<JoinFailed> = 3;
template <>
constexpr std::size_t kFieldCount<Joined> = 12;
template <>
constexpr std::size_t kFieldCount<LeaveRoom> = 1;
template <>
constexpr std::size_t kFieldCount<PlayerJoined> = 1;
template <>
constexpr std::size_t kFieldCount<PlayerLeft> = 1;
template <>
constexpr std::size_t kFieldCount<MasterChanged> = 1;
template <>
constexpr std::size_t kFieldCount<SetName> = 1;
template <>
constexpr std::size_t kFieldCount<SetPlayerProperties> = 1;
template <>
constexpr std::size_t kFieldCount<PlayerChanged> = 1;
template <>
constexpr std::size_t kFieldCount<SetRoom> = 3;
template <>
constexpr std::size_t kFieldCount<RoomChanged> = 3;
template <>
constexpr std::size_t kFieldCount<LoadScene> = 2;
template <>
constexpr std::size_t kFieldCount<Instantiate> = 7;
template <>
constexpr std::size_t kFieldCount<Rpc> = 7;
template <>
constexpr std::size_t kFieldCount<Event> = 3;
template <>
constexpr std::size_t kFieldCount<Stream> = 2;

void readBody(Hello& m, Body b) {
    m.protocol = std::uint32_t(readInt(b[0], 0, UINT32_MAX, "protocol"));
    m.gameVersion = readString(b[1], Limits::kMaxGameVersion, "game version");
    m.region = readString(b[2], Limits::kMaxRegion, "region");
    m.name = readString(b[3], Limits::kMaxPlayerName, "name");
}
void readBody(Welcome& m, Body b) {
    m.region = readString(b[0], Limits::kMaxRegion, "region");
    m.peerId = std::int32_t(readInt(b[1], 0, INT32_MAX, "peer id"));
}
void readBody(ErrorReply& m, Body b) {
    m.code = ErrorCode(readInt(b[0], 0, std::int64_t(ErrorCode::ServerFull), "error code"));
    m.text = readString(b[1], Limits::kMaxText, "error text");
}
void readBody(JoinLobby&, Body) {}
void readBody(LobbyJoined&, Body) {}
void readBody(Left&, Body) {}
void readBody(Ping&, Body) {}
void readBody(RoomList& m, Body b) {
    auto& rooms = readArray(b[0], Limits::kMaxListedRooms, "rooms");
    m.rooms.reserve(rooms.size);
    for (std::uint32_t i = 0; i < rooms.size; ++i) {
        auto& r = readArray(rooms.ptr[i], 7, "room");
        if (r.size != 7) reject("room: wrong field count");
        RoomSummary s;
        s.name = readString(r.ptr[0], Limits::kMaxRoomName, "room name");
        s.playerCount = std::int32_t(readInt(r.ptr[1], 0, 255, "player count"));
        s.maxPlayers = std::int32_t(readInt(r.ptr[2], 0, 255, "player limit"));
        s.visible = readBool(r.ptr[3], "visible");
        s.open = readBool(r.ptr[4], "open");
        s.locked = readBool(r.ptr[5], "locked");
        s.properties = readProperties(r.ptr[6]);
        m.rooms.push_back(std::move(s));
    }
}
void readBody(CreateRoom& m, Body b) {
    m.name = readString(b[0], Limits::kMaxRoomName, "room name");
    m.maxPlayers = std::uint8_t(readInt(b[1], 0, 255, "player limit"));
    m.visible = readBool(b[2], "visible");
    m.open = readBool(b[3], "open");
    m.properties = readProperties(b[4]);
    auto& keys = readArray(b[5], Limits::kMaxProperties, "lobby keys");
    for (std::uint32_t i = 0; i < keys.size; ++i)
        m.lobbyKeys.push_back(readString(keys.ptr[i], Limits::kMaxKey, "lobby key"));
    m.password = readString(b[6], Limits::kMaxPassword, "password");
    m.playerProperties = readProperties(b[7]);
}
void readBody(JoinRoom& m, Body b) {
    m.name = readString(b[0], Limits::kMaxRoomName, "room name");
    m.password = readString(b[1], Limits::kMaxPassword, "password");
    m.playerProperties = readProperties(b[2]);
}
void readBody(JoinFailed& m, Body b) {
    m.create = readBool(b[0], "create");
    m.code = ErrorCode(readInt(b[1], 0, std::int64_t(ErrorCode::ServerFull), "error code"));
    m.text = readString(b[2], Limits::kMaxText, "error text");
}
void readBody(Joined& m, Body b) {
    m.created = readBool(b[0], "created");
    m.room = readString(b[1], Limits::kMaxRoomName, "room name");
    m.maxPlayers = std::uint8_t(readInt(b[2], 0, 255, "player limit"));
    m.visible = readBool(b[3], "visible");
    m.open = readBool(b[4], "open");
    m.locked = readBool(b[5], "locked");
    m.properties = readProperties(b[6]);
    m.scene = readString(b[7], Limits::kMaxSceneName, "scene");
    m.actor = std::int32_t(readInt(b[8], 1, INT32_MAX, "actor"));
    m.master = readActor(b[9]);
    auto& players = readArray(b[10], Limits::kMaxPlayersListed, "players");
    for (std::uint32_t i = 0; i < players.size; ++i)
        m.players.push_back(readPlayer(players.ptr[i]));
    m.sceneEpoch = std::uint32_t(readInt(b[11], 0, UINT32_MAX, "scene epoch"));
}
void readBody(LeaveRoom& m, Body b) {
    m.becomeInactive = readBool(b[0], "become inactive");
}
void readBody(PlayerJoined& m, Body b) {
    m.player = readPlayer(b[0]);
}
void readBody(PlayerChanged& m, Body b) {
    m.player = readPlayer(b[0]);
}
void readBody(PlayerLeft& m, Body b) {
    m.actor = std::int32_t(readInt(b[0], 1, INT32_MAX, "actor"));
}
void readBody(MasterChanged& m, Body b) {
    m.actor = readActor(b[0]);
}
void readBody(SetName& m, Body b) {
    m.name = readString(b[0], Limits::kMaxPlayerName, "name");
}
void readBody(SetPlayerProperties& m, Body b) {
    m.properties = readProperties(b[0]);
}
void readBody(SetRoom& m, Body b) {
    m.visible = std::int8_t(readInt(b[0], -1, 1, "visible"));
    m.open = std::int8_t(readInt(b[1], -1, 1, "open"));
    m.properties = readProperties(b[2]);
}
void readBody(RoomChanged& m, Body b) {
    m.visible = readBool(b[0], "visible");
    m.open = readBool(b[1], "open");
    m.properties = readProperties(b[2]);
}
void readBody(LoadScene& m, Body b) {
    m.scene = readString(b[0], Limits::kMaxSceneName, "scene");
    if (m.scene.empty()) reject("scene: empty");
    m.epoch = std::uint32_t(readInt(b[1], 0, UINT32_MAX, "scene epoch"));
}
void readBody(Instantiate& m, Body b) {
    m.actor = readActor(b[0]);
    m.prefab = readString(b[1], Limits::kMaxPrefabName, "prefab");
    if (m.prefab.empty()) reject("prefab: empty");
    auto& pos = readArray(b[2], 3, "position");
    if (pos.size != 3) reject("position: needs 3 numbers");
    for (int i = 0; i < 3; ++i)
        m.position[i] = readFloat(pos.ptr[i], "position");
    auto& rot = readArray(b[3], 4, "rotation");
    if (rot.size != 4) reject("rotation: needs 4 numbers");
    for (int i = 0; i < 4; ++i)
        m.rotation[i] = readFloat(rot.ptr[i], "rotation");
    m.group = std::uint8_t(readInt(b[4], 0, 255, "group"));
    auto& ids = readArray(b[5], Limits::kMaxViewsPerCreation, "view ids");
    for (std::uint32_t i = 0; i < ids.size; ++i)
        m.viewIds.push_back(readViewId(ids.ptr[i]));
    m.epoch = std::uint32_t(readInt(b[6], 0, UINT32_MAX, "scene epoch"));
}
void readBody(Rpc& m, Body b) {
    m.actor = readActor(b[0]);
    m.viewId = readViewId(b[1]);
    m.method = readString(b[2], Limits::kMaxMethodName, "method");
    if (m.method.empty()) reject("method: empty");
    auto& args = readArray(b[3], Limits::kMaxArgs, "arguments");
    for (std::uint32_t i = 0; i < args.size; ++i)
        m.args.push_back(readValue(args.ptr[i], 1));
    if (encodedSize(Value(m.args)) > Limits::kMaxContentBytes) reject("arguments: too large");
    m.target = RpcTarget(readInt(b[4], 0, 2, "target"));
    m.buffered = readBool(b[5], "buffered");
    m.epoch = std::uint32_t(readInt(b[6], 0, UINT32_MAX, "scene epoch"));
}
void readBody(Event& m, Body b) {
    m.actor = readActor(b[0]);
    m.code = std::uint8_t(readInt(b[1], 0, 255, "event code"));
    m.content = readValue(b[2], 0);
    if (encodedSize(m.content) > Limits::kMaxContentBytes) reject("event content: too large");
}
void readBody(Stream& m, Body b) {
    m.actor = readActor(b[0]);
    auto& entries = readArray(b[1], Limits::kMaxStreamEntries, "stream entries");
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        auto& e = readArray(entries.ptr[i], 2, "stream entry");
        if (e.size != 2) reject("stream entry: wrong field count");
        StreamEntry entry;
        entry.viewId = readViewId(e.ptr[0]);
        if (e.ptr[1].type != msgpack::type::BIN) reject("stream entry: data not bytes");
        if (e.ptr[1].via.bin.size > Limits::kMaxStreamBytes) reject("stream entry: data too long");
        auto* d = reinterpret_cast<const std::uint8_t*>(e.ptr[1].via.bin.ptr);
        entry.data.assign(d, d + e.ptr[1].via.bin.size);
        m.entries.push_back(std::move(entry));
    }
}

template <class T>
constexpr bool kToServer =
    std::is_same_v<T, Hello> || std::is_same_v<T, JoinLobby> || std::is_same_v<T, CreateRoom> ||
    std::is_same_v<T, JoinRoom> || std::is_same_v<T, LeaveRoom> || std::is_same_v<T, SetName> ||
    std::is_same_v<T, SetPlayerProperties> || std::is_same_v<T, SetRoom> || std::is_same_v<T, LoadScene> ||
    std::is_same_v<T, Instantiate> || std::is_same_v<T, Rpc> || std::is_same_v<T, Event> ||
    std::is_same_v<T, Stream> || std::is_same_v<T, Ping>;
template <class T>
constexpr bool kToClient =
    !std::is_same_v<T, Hello> && !std::is_same_v<T, JoinLobby> && !std::is_same_v<T, CreateRoom> &&
    !std::is_same_v<T, JoinRoom> && !std::is_same_v<T, LeaveRoom> && !std::is_same_v<T, SetName> &&
    !std::is_same_v<T, SetPlayerProperties> && !std::is_same_v<T, SetRoom>;

template <std::size_t I = 0>
std::optional<Message> decodeAs(std::size_t index, const msgpack::object_array& a, Direction dir) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (index != I) return decodeAs<I + 1>(index, a, dir);
        using T = std::variant_alternative_t<I, Message>;
        if (dir == Direction::ToServer ? !kToServer<T> : !kToClient<T>)
            reject("message not meant for this side");
        if (a.size != kFieldCount<T> + 1) reject("wrong field count");
        T m;
        readBody(m, Body{a.ptr});
        return Message(std::move(m));
    } else {
        reject("unknown message type");
    }
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
    msgpack::sbuffer buffer;
    Packer p(buffer);
    std::visit(Encoder{p, std::uint8_t(message.index() + 1)}, message);
    auto* d = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return std::vector<std::uint8_t>(d, d + buffer.size());
}

std::optional<Message> decode(std::span<const std::uint8_t> bytes, Direction direction, std::string* error) {
    const std::size_t maxBytes =
        direction == Direction::ToServer ? Limits::kMaxClientMessage : Limits::kMaxServerMessage;
    try {
        if (bytes.empty()) reject("empty message");
        if (bytes.size() > maxBytes) reject("message too large");
        // Bounds the allocation a hostile header can ask for before any element is read.
        const msgpack::unpack_limit limit(/*array*/ Limits::kMaxListedRooms, /*map*/ Limits::kMaxProperties,
                                          /*str*/ Limits::kMaxText, /*bin*/ Limits::kMaxText, /*ext*/ 0,
                                          /*depth*/ 8);
        std::size_t offset = 0;
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()),
                                                        bytes.size(), offset, nullptr, nullptr, limit);
        if (offset != bytes.size()) reject("trailing bytes");
        const msgpack::object& root = handle.get();
        if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) reject("not a message array");
        const auto type =
            readInt(root.via.array.ptr[0], 1, std::int64_t(std::variant_size_v<Message>), "type");
        return decodeAs(std::size_t(type - 1), root.via.array, direction);
    } catch (const Reject& r) {
        if (error) *error = r.why;
    } catch (const std::exception& e) {
        if (error) *error = std::string("malformed: ") + e.what();
    }
    return std::nullopt;
}

std::string_view messageName(const Message& message) {
    static constexpr std::string_view kNames[] = {"Hello",
                                                  "Welcome",
                                                  "ErrorReply",
                                                  "JoinLobby",
                                                  "LobbyJoined",
                                                  "RoomList",
                                                  "CreateRoom",
                                                  "JoinRoom",
                                                  "JoinFailed",
                                                  "Joined",
                                                  "LeaveRoom",
                                                  "Left",
                                                  "PlayerJoined",
                                                  "PlayerLeft",
                                                  "MasterChanged",
                                                  "SetName",
                                                  "SetPlayerProperties",
                                                  "PlayerChanged",
                                                  "SetRoom",
                                                  "RoomChanged",
                                                  "LoadScene",
                                                  "Instantiate",
                                                  "Rpc",
                                                  "Event",
                                                  "Stream",
                                                  "Ping"};
    static_assert(std::size(kNames) == std::variant_size_v<Message>);
    return kNames[message.index()];
}

Channel channelOf(const Message& message) {
    return std::holds_alternative<Stream>(message) ? kStreamChannel : kReliableChannel;
}

std::string_view errorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "none";
        case ErrorCode::BadMessage:
            return "bad message";
        case ErrorCode::NotAllowed:
            return "not allowed";
        case ErrorCode::RateLimited:
            return "rate limited";
        case ErrorCode::RoomNotFound:
            return "room not found";
        case ErrorCode::RoomFull:
            return "room full";
        case ErrorCode::RoomClosed:
            return "room closed";
        case ErrorCode::WrongPassword:
            return "wrong password";
        case ErrorCode::NameTaken:
            return "name taken";
        case ErrorCode::TooManyRooms:
            return "too many rooms";
        case ErrorCode::VersionMismatch:
            return "version mismatch";
        case ErrorCode::ServerFull:
            return "server full";
    }
    return "unknown";
}

bool knownRegion(std::string_view code) {
    for (auto r : kRegions)
        if (r == code) return true;
    return false;
}

std::size_t encodedSize(const Value& value) {
    msgpack::sbuffer buffer;
    Packer p(buffer);
    packValue(p, value);
    return buffer.size();
}

namespace {

bool validValue(const Value& value, int depth, std::string& why) {
    if (auto* s = std::get_if<std::string>(&value.v); s && s->size() > Limits::kMaxText) {
        why = "a text is longer than " + std::to_string(Limits::kMaxText) + " bytes";
        return false;
    }
    if (auto* b = std::get_if<Bytes>(&value.v); b && b->size() > Limits::kMaxText) {
        why = "bytes longer than " + std::to_string(Limits::kMaxText);
        return false;
    }
    if (auto* d = std::get_if<double>(&value.v); d && !std::isfinite(*d)) {
        why = "a number is not finite";
        return false;
    }
    if (auto* a = std::get_if<ValueArray>(&value.v)) {
        if (depth >= Limits::kMaxDepth) {
            why = "arrays nested too deep";
            return false;
        }
        if (a->size() > Limits::kMaxArray) {
            why = "an array has more than " + std::to_string(Limits::kMaxArray) + " elements";
            return false;
        }
        for (auto& e : *a)
            if (!validValue(e, depth + 1, why)) return false;
    }
    return true;
}

}  // namespace

bool validContent(const Value& content, std::string* error) {
    std::string why;
    if (!validValue(content, 0, why)) {
        if (error) *error = why;
        return false;
    }
    if (encodedSize(content) > Limits::kMaxContentBytes) {
        if (error) *error = "larger than " + std::to_string(Limits::kMaxContentBytes) + " bytes";
        return false;
    }
    return true;
}

bool validProperties(const Properties& properties, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (properties.size() > Limits::kMaxProperties) return fail("too many properties");
    for (auto& [k, v] : properties) {
        if (k.empty() || k.size() > Limits::kMaxKey) return fail("property key '" + k + "' has a bad length");
        if (encodedSize(v) > Limits::kMaxPropertyBytes) return fail("property '" + k + "' is too large");
    }
    return true;
}

}  // namespace eng::net
