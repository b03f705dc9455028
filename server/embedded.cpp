/*
 * Runs a Server on a thread inside the calling process and hands it out as a LocalServer. The
 * factory creates the server first, trying a second port if need be, and only a server that was
 * created gets wrapped and started. Destroying the wrapper stops the thread and waits for it.
 */
#include "server/embedded.hpp"

#include <atomic>
#include <thread>

#include "platform/core/log.hpp"
#include "server/server.hpp"

namespace server {
namespace {

class EmbeddedServer final : public eng::net::LocalServer {
  public:
    explicit EmbeddedServer(std::unique_ptr<Server> server) : m_server(std::move(server)) {
        // Read before the thread starts, so port() returns a plain member that the service thread
        // never writes.
        m_port = m_server->port();
        m_thread = std::thread([this] { m_server->run(m_stop); });
    }
    ~EmbeddedServer() override {
        // Raised before the join: joining first would wait on a run nobody has told to stop.
        m_stop = true;
        m_thread.join();
    }
    std::uint16_t port() const override { return m_port; }

  private:
    std::unique_ptr<Server> m_server;
    std::atomic<bool> m_stop{false};
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

}  // namespace

eng::net::LocalServerFactory embeddedServerFactory() {
    return [](const std::string&, std::uint16_t port) -> std::unique_ptr<eng::net::LocalServer> {
        ServerOptions options;
        options.bindAddress = "127.0.0.1";  // this machine only: hosting for others is parkour-server's job
        options.port = port;
        std::string error;
        auto server = Server::create(options, &error);
        if (!server) {
            // The configured port is taken by something that is not our service: any free one will do.
            options.port = 0;
            server = Server::create(options, &error);
        }
        if (!server) {
            eng::Log::error("net", "could not start the embedded service: " + error);
            return nullptr;
        }
        eng::Log::info("net", "embedded service listening on 127.0.0.1:" + std::to_string(server->port()));
        return std::make_unique<EmbeddedServer>(std::move(server));
    };
}

}  // namespace server
