// parkour-server: the multiplayer service for hosts who run it for others.
//
//     parkour-server [--port N] [--bind ADDRESS] [--max-peers N] [--peers-per-address N]
//                    [--connects-per-address N] [--send-tick-ms N] [--max-relay-interval-ms N]
//                    [--redis HOST:PORT --public-address ADDRESS[:PORT]]
//
// With --redis the server is one node of a cluster: its lobbies list every node's rooms, and
// players are sent to the node that holds the room they ask for, at that node's public address.
//
// PARKOUR_NET_PORT sets the port too. Stops cleanly on Ctrl-C or SIGTERM.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/log.hpp"
#include "server/server.hpp"

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}
}  // namespace

int main(int argc, char** argv) {
    server::ServerOptions options;
    if (const char* p = std::getenv("PARKOUR_NET_PORT"); p && *p) options.port = std::uint16_t(std::atoi(p));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            const int port = std::atoi(argv[++i]);
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "parkour-server: bad port %s\n", argv[i]);
                return 2;
            }
            options.port = std::uint16_t(port);
        } else if (arg == "--max-peers" && i + 1 < argc) {
            options.service.maxPeers = std::size_t(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--peers-per-address" && i + 1 < argc) {
            options.service.maxPeersPerAddress = std::size_t(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--connects-per-address" && i + 1 < argc) {
            options.service.connectsPerAddressPer10s = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--send-tick-ms" && i + 1 < argc) {
            // Longer ticks put more updates in a datagram, at that cost in latency.
            const int ms = std::atoi(argv[++i]);
            if (ms < 1 || ms > 100) {
                std::fprintf(stderr, "parkour-server: --send-tick-ms wants 1 to 100, not %s\n", argv[i]);
                return 2;
            }
            options.service.sendInterval = ms / 1000.0;
        } else if (arg == "--max-relay-interval-ms" && i + 1 < argc) {
            // Large rooms get their relays less often, up to this; 0 keeps the send tick.
            const int ms = std::atoi(argv[++i]);
            if (ms < 0 || ms > 100 || (ms == 0 && std::strcmp(argv[i], "0") != 0)) {
                std::fprintf(stderr, "parkour-server: --max-relay-interval-ms wants 0 to 100, not %s\n",
                             argv[i]);
                return 2;
            }
            options.service.maxRelayInterval = ms / 1000.0;
        } else if (arg == "--bind" && i + 1 < argc) {
            options.bindAddress = argv[++i];
        } else if (arg == "--redis" && i + 1 < argc) {
            auto at = server::parseNodeAddress(argv[++i]);
            if (!at) {
                std::fprintf(stderr, "parkour-server: --redis wants HOST:PORT, not %s\n", argv[i]);
                return 2;
            }
            if (!options.cluster) options.cluster.emplace();
            options.cluster->redis = *at;
        } else if (arg == "--public-address" && i + 1 < argc) {
            const std::string text = argv[++i];
            auto at = server::parseNodeAddress(text);
            if (!at && text.find(':') == std::string::npos && !text.empty())
                at = server::NodeAddress{text, 0};
            if (!at) {
                std::fprintf(stderr, "parkour-server: --public-address wants ADDRESS[:PORT], not %s\n",
                             argv[i]);
                return 2;
            }
            if (!options.cluster) options.cluster.emplace();
            options.cluster->publicAddress = *at;
        } else {
            std::fprintf(stderr,
                         "usage: parkour-server [--port N] [--bind ADDRESS] [--max-peers N] "
                         "[--peers-per-address N] [--connects-per-address N (in 10 s)] "
                         "[--send-tick-ms N (5)] [--max-relay-interval-ms N (25, 0: off)] [--redis HOST:PORT "
                         "--public-address ADDRESS[:PORT]]\n");
            return arg == "--help" ? 0 : 2;
        }
    }
    if (options.cluster &&
        (options.cluster->redis.host.empty() || options.cluster->publicAddress.host.empty())) {
        std::fprintf(stderr, "parkour-server: a node of a cluster needs both --redis and --public-address\n");
        return 2;
    }
    std::string error;
    auto server = server::Server::create(options, &error);
    if (!server) {
        std::fprintf(stderr, "parkour-server: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    eng::Log::info("server", "listening on " + options.bindAddress + ":" + std::to_string(server->port()));
    server->run(g_stop);
    eng::Log::info("server", "stopped");
    return 0;
}
