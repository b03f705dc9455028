#pragma once

// A Redis of the test's own (Debian's redis-server on a free port, in a temporary folder), a
// few cluster nodes in this process on loopback, and clients on any of them, all pumped from
// the test's thread. A node may also run as a child process, to be killed like a real one.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loopback_fixture.hpp"
#include "server/server.hpp"
#include "support/redis/redis_process.hpp"

namespace test {

class Cluster {
  public:
    explicit Cluster(std::uint16_t redisPort);
    ~Cluster();

    // A node in this process; its options get the cluster's, fast enough for tests.
    server::Server& addNode(server::Options options = {});
    // `parkour-server` as a child process with the shipped timings; its port.
    std::uint16_t spawnNode();
    void killSpawned();  // kill -9

    // Stops node `i` as a clean shutdown does (its number is not reused).
    void stopNode(std::size_t i);

    using Peer = Loopback::Peer;
    // `silenceTimeout`: seconds of silence before the client takes its node as lost;
    // `address`: what the client's settings name (a balancer's name in front of the nodes, say).
    Peer& add(const std::string& name, std::uint16_t port, bool joinLobby = true,
              double silenceTimeout = 10.0, const std::string& address = "127.0.0.1");
    std::uint16_t port(std::size_t node) const { return m_nodes[node]->port(); }
    server::Server& node(std::size_t i) { return *m_nodes[i]; }

    void pump();
    bool until(const std::function<bool()>& done, double seconds = 3.0);
    void settle(double seconds);

  private:
    std::uint16_t m_redisPort;
    std::vector<std::unique_ptr<server::Server>> m_nodes;
    std::vector<std::unique_ptr<Peer>> m_peers;
    pid_t m_child = -1;
};

// Whether `room` is in the client's current room list.
bool lists(const Loopback::Peer& p, const std::string& room);

}  // namespace test
