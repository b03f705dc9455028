#pragma once

// The vocabulary of the wire protocol shared by the client and the server: its version, its
// two channels, the limits every decoded message is held to, the rules a message's fields
// name (see messages.hpp), and the reasons a request is refused.
//
// The protocol version travels in the connect request and in Hello; a peer with another
// version is refused at the door.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eng::net {

inline constexpr std::uint32_t kProtocolVersion = 8;

// View ids: 1..999 belong to the scene (controlled by the master client); an actor's own
// views are actor * 1000 + 1 .. actor * 1000 + 999.
inline constexpr std::int32_t kViewsPerActor = 1000;
inline constexpr std::int32_t ownerOfView(std::int32_t viewId) {
    return viewId / kViewsPerActor;
}

enum Channel : std::uint8_t { kReliableChannel = 0, kStreamChannel = 1, kChannelCount = 2 };

// Sizes and counts every decoded message is held to.
struct Limits {
    static constexpr std::size_t kMaxClientMessage = 8 * 1024;  // bytes, client to server
    // Bytes, server to client, and the transport's limit on both sides (so a client message
    // over its own limit still arrives, to be refused with a reason). Lists longer than this
    // (rooms, players) go in parts.
    static constexpr std::size_t kMaxServerMessage = 32 * 1024;
    static constexpr std::size_t kMaxPlayerName = 32;  // bytes of UTF-8
    static constexpr std::size_t kMaxRoomName = 64;
    static constexpr std::size_t kMaxGameVersion = 16;
    static constexpr std::size_t kMaxRegion = 8;
    static constexpr std::size_t kMaxPassword = 64;        // the text, before it is sealed (session_keys.hpp)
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
    static constexpr std::size_t kMaxHostName = 253;  // a DNS name, or an address in text
    static constexpr std::size_t kMaxClusterNodes = 64;
    static constexpr std::size_t kMaxViewsPerCreation = 16;
    static constexpr std::size_t kMaxStreamEntries = 32;
    static constexpr std::size_t kMaxStreamBytes = 256;  // one view's serialised state
    // A relay datagram: what fits one datagram on any path (IPv6's smallest MTU, 1280 bytes,
    // less the IP, UDP and transport headers), so a batch of relayed streams is never cut
    // into fragments, which the transport would have to send reliably.
    static constexpr std::size_t kMaxBatchBytes = 1200;
    static constexpr std::size_t kMaxBatchedStreams = 64;
    static constexpr std::size_t kMaxListedRooms = 1000;
    static constexpr std::size_t kMaxPlayersListed = 255;
};

// What sealing adds to a text (a nonce and an authentication tag), and so the longest sealed
// password; a public key of the greeting's key exchange.
inline constexpr std::size_t kSealOverhead = 24 + 16;
inline constexpr std::size_t kMaxSealedPassword = Limits::kMaxPassword + kSealOverhead;
inline constexpr std::size_t kPublicKeyBytes = 32;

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
    ShuttingDown,  // the node is stopping: its players go to another one
};
std::string_view errorName(ErrorCode code);

enum class RpcTarget : std::uint8_t { All = 0, Others = 1, MasterClient = 2 };

// The room property that holds a room's password in the game's data. It is never a property
// on the wire: the client makes it the room's password (which the server keeps only as a
// hash), and the server keeps the key out of every room's table and list, whoever sends it.
inline constexpr std::string_view kPasswordProperty = "Password";

// Which side a decoder works for: it refuses messages the other side never sends.
enum class Direction { ToServer, ToClient };

// --- what a message says about itself (see messages.hpp) -----------------------------------

enum class Sender { Client, Server, Either };

struct MessageKind {
    std::string_view name;
    Sender sender;
    Channel channel = kReliableChannel;  // the channel it goes on unless the sender picks another
};

// --- the rules a field is held to ----------------------------------------------------------
// A message lists its fields once, each with its rules, and the encoder, the decoder and the
// senders' checks all read that one list.

// Inclusive bounds of an integer field. Unsigned fields without one may take any value of
// their type; enums take their named values (rangeOf below).
struct Range {
    std::int64_t lo, hi;
};
inline constexpr Range kActorRange{1, INT32_MAX};
inline constexpr Range kActorOrNobodyRange{0, INT32_MAX};  // 0: nobody (filled in by the server)
inline constexpr Range kViewIdRange{1, INT32_MAX};

constexpr Range rangeOf(ErrorCode) {
    return {0, std::int64_t(ErrorCode::ShuttingDown)};
}
constexpr Range rangeOf(RpcTarget) {
    return {0, std::int64_t(RpcTarget::MasterClient)};
}

// The most elements of a list field.
struct MaxCount {
    std::size_t n;
};

// A text field that must not be empty (its longest length comes with it).
struct NotEmpty {};
inline constexpr NotEmpty kNotEmpty{};

// A call's arguments or an event's content: values held to the value limits, at most
// Limits::kMaxContentBytes when encoded.
struct Content {};
inline constexpr Content kContent{};

// A batch's stream updates, in the relay's compact form (packed_streams.hpp) inside one byte
// string of at most Limits::kMaxBatchBytes, each update held to a Stream's rules.
struct PackedStreams {};
inline constexpr PackedStreams kPackedStreams{};

}  // namespace eng::net
