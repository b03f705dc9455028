#pragma once

// What the service knows of the other nodes of its cluster: the rooms they host, per lobby,
// and which of them has room for a new one. A node alone has no directory; a node of a
// cluster shares its own rooms and its load through one (redis_directory.hpp).
//
// Only what a lobby lists ever goes into a directory: a locked room shows as locked, and its
// password stays with the node that hosts it, which is where every join of it is checked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/messages.hpp"

namespace server {

// Where a player is sent to reach a room or a node.
struct NodeAddress {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const NodeAddress&) const = default;
    auto operator<=>(const NodeAddress&) const = default;
};
// "HOST:PORT" or "[IPV6]:PORT" (the last colon separates the port); null when malformed.
std::optional<NodeAddress> parseNodeAddress(const std::string& text);

struct RemoteRoom {
    eng::net::RoomSummary summary;
    NodeAddress node;
};

class Directory {
  public:
    virtual ~Directory() = default;

    // This node's rooms as each lobby lists them: a new or changed room is published whole,
    // a room that is gone is withdrawn. Never blocks on the network.
    virtual void publish(const std::string& lobby, const eng::net::RoomSummary& room) = 0;
    virtual void withdraw(const std::string& lobby, const std::string& name) = 0;
    // Claims a room name of a lobby for this node, atomically across the cluster: false when
    // another node holds it. A directory that cannot tell (its store is away) lets the name go
    // through, so the node keeps serving on its own. A withdrawn room gives its name back.
    virtual bool claim(const std::string& lobby, const std::string& name) = 0;
    // This node's load, shared with the others for placing new rooms.
    virtual void reportLoad(std::size_t players, std::size_t maxPlayers, bool hasRoom) = 0;

    // Grows whenever what the other nodes host has changed (their lists are rebuilt then).
    virtual std::uint64_t version() const = 0;
    // The rooms other nodes host in `lobby`, and one of them by name.
    virtual std::vector<RemoteRoom> rooms(const std::string& lobby) const = 0;
    virtual std::optional<RemoteRoom> find(const std::string& lobby, const std::string& name) const = 0;
    // The least loaded other node that has room for a new room, if any.
    virtual std::optional<NodeAddress> leastLoaded() const = 0;
    // Where every node known to be up is reached: this one first, then the others, sorted.
    virtual std::vector<NodeAddress> nodes() const = 0;
};

}  // namespace server
