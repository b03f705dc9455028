#pragma once

// A node's directory kept in Redis. Layout (every key under the cluster's prefix):
//
//   nodes            set of the node ids that have registered
//   node:ID          "HOST:PORT PLAYERS MAXPLAYERS HASROOM", expiring unless refreshed
//   rooms:ID         hash of the node's rooms: "LOBBY\x1fNAME" -> the room's summary as a
//                    RoomList message (the wire's own encoding); expires with the node
//   name:LOBBY\x1fNAME   the id of the node that claimed the name; expires with the node
//
//   changed          a channel: a node that wrote says so (its id), and the others read at
//                    once instead of at their next period
//
// A node that stops cleanly removes its keys; one that dies leaves them to expire, and the
// others drop its rooms when its node key has gone. A worker thread does all the talking, so
// the service's thread never waits on Redis except for a name claim (bounded by a short
// timeout). When Redis goes away the node keeps its own rooms, offers no other node's, says so
// once in the log, and writes everything again when it is back.

#include <chrono>
#include <memory>
#include <string>

#include "server/directory.hpp"

namespace server {

struct ClusterOptions {
    NodeAddress redis;
    NodeAddress publicAddress;  // where players are sent to reach this node
    std::string prefix = "parkour:";
    double heartbeatSeconds = 1.0;  // node key refresh
    double expirySeconds = 3.0;     // a node not heard of for this long is gone
    double refreshSeconds = 0.25;   // how often the other nodes' rooms are read (also when told of a change)
    double claimTimeoutSeconds = 0.1;
};

class RedisDirectory final : public Directory {
  public:
    explicit RedisDirectory(ClusterOptions options);
    ~RedisDirectory() override;  // withdraws the node (its rooms leave every list at once)
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    void publish(const std::string& lobby, const eng::net::RoomSummary& room) override;
    void withdraw(const std::string& lobby, const std::string& name) override;
    bool claim(const std::string& lobby, const std::string& name) override;
    void reportLoad(std::size_t players, std::size_t maxPlayers, bool hasRoom) override;
    std::uint64_t version() const override;
    std::vector<RemoteRoom> rooms(const std::string& lobby) const override;
    std::optional<RemoteRoom> find(const std::string& lobby, const std::string& name) const override;
    std::optional<NodeAddress> leastLoaded() const override;
    std::vector<NodeAddress> nodes() const override;

    const std::string& nodeId() const;
    // Whether the worker has Redis now.
    bool connected() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace server
