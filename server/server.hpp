#pragma once

// The service on the transport: one UDP port, two channels (reliable control, unreliable
// streams). A host of the transport holds at most 4,095 peers, so a server for more shares
// its port between several hosts, the system dealing each remote address to one of them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/redis_directory.hpp"
#include "server/service.hpp"

namespace server {

// The transport's limit of peers one host holds.
inline constexpr std::size_t kTransportPeersPerHost = 4095;

struct ServerOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 5055;  // 0: any free port (see Server::port)
    // The socket buffers, sized for a burst of thousands of greetings (the system may grant
    // less: net.core.rmem_max).
    std::size_t socketBufferBytes = 4u << 20;
    // Peers a transport host takes before the server opens another on the same port (lower
    // only to try several hosts with few players).
    std::size_t peersPerHost = kTransportPeersPerHost;
    Options service;
    // Set: the server is a node of a cluster that shares its lobbies through Redis. A public
    // address without a port takes the port the server listens on.
    std::optional<ClusterOptions> cluster;
};

class Server {
  public:
    // Null, with the reason in `error`, when the port cannot be opened.
    static std::unique_ptr<Server> create(const ServerOptions& options, std::string* error = nullptr);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const;
    // Handles what arrived (waiting up to `timeoutMs` for the first event), then ticks.
    void service(int timeoutMs);
    // Serves until `stop` turns true.
    void run(const std::atomic<bool>& stop);

    Service& core();
    // The node's directory when it is one of a cluster, else null.
    RedisDirectory* directory();
    // Transport hosts sharing the port, and the peers each holds now.
    std::size_t hostCount() const;
    std::vector<std::size_t> peersPerHost() const;
    struct Traffic {
        std::uint64_t sentBytes = 0, receivedBytes = 0, sentPackets = 0, receivedPackets = 0;
    };
    Traffic traffic() const;

  private:
    Server();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace server
