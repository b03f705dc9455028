#pragma once

// The service on ENet: one UDP host, two channels (reliable control, unreliable streams).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/service.hpp"

namespace server {

struct ServerOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 5055;  // 0: any free port (see Server::port)
    Options service;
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
