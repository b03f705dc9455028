#pragma once

// The load tool's command line: what it is asked to simulate, checked before anything starts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace server {

struct LoadOptions {
    int clients = 1000, roomSize = 5, rate = 20, seconds = 20, threads = 4;
    // Seconds over which the clients' connections are spread (0: all in the same instant).
    double rampSeconds = 0;
    std::uint16_t port = 5599;
    // Where the server is (and, when the tool starts it, the address it listens on): another
    // than loopback puts the players' side of the network on another interface, so its work
    // is not done on the server's core.
    std::string host = "127.0.0.1";
    std::string serverPath;  // a server program to start (else one already runs on the port)
    int serverCpu = -1;      // the core the started server is pinned to (-1: not pinned)
    // Nodes of a cluster on ports port, port+1, ...: each room's players go to one of them in
    // turn. Started servers join the cluster at `redis` (HOST:PORT), which more than one needs.
    int nodes = 1;
    std::string redis;
    // Seconds into the measurement at which the last started node is killed (kill -9); its
    // players then connect to the other nodes and make or join their rooms again. 0: never.
    int killNodeAfter = 0;
    // Each player connects to a node picked at random, so most joins (and the creates of a
    // node past its share) are redirected to the room's node, as a load balancer would deal them.
    bool redirects = false;
    bool help = false;
};

// The options, each with its meaning and default, for --help.
std::string_view loadOptionsHelp();

// Reads `args` (without the program name). Unknown options, missing or malformed values and
// values out of range are refused with `error` naming the option.
std::optional<LoadOptions> parseLoadOptions(std::span<const std::string_view> args, std::string& error);

}  // namespace server
