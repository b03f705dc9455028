/*
 * Turns the load tool's arguments into a LoadOptions, or into nothing plus an error text. One pass
 * reads the options from left to right, taking a value after each one that needs it and checking
 * that value's own range. Rules that tie several options together are tested after the pass, so
 * the order on the command line doesn't matter to them. The first failure ends the parse, and the
 * half-filled options are dropped with it.
 */
#include "server/load_options.hpp"

#include <charconv>
#include <limits>

namespace server {

namespace {

// Writes `out` only on success, so a refused value leaves the default in place. T is deduced from
// `out` and both limits, which must therefore have the same type.
template <class T>
bool parseNumber(std::string_view text, T& out, T low, T high) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "20x" parses as 20 but stops at the x. Empty text and a
    // leading plus sign fail in from_chars itself.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

// The view covers a string literal, so it stays valid for the whole run and its data() ends in a
// null, which the tool relies on when it passes it to fputs. The defaults in parentheses repeat
// the initializers in LoadOptions; change both together.
std::string_view loadOptionsHelp() {
    return "usage: parkour-loadtest [options]\n"
           "Simulated players through one server: each connects, joins its room (the first of\n"
           "every room creates it) and streams a pose at the given rate; the relay latency,\n"
           "delivery, bytes per player and the server's CPU are reported.\n"
           "  --clients N        simulated players (1000)\n"
           "  --room-size N      players a room (5)\n"
           "  --rate N           poses a second each player sends (20)\n"
           "  --seconds N        seconds measured once everyone is in a room (20)\n"
           "  --ramp-seconds S   seconds over which the players connect (0: all at once)\n"
           "  --threads N        client threads (4)\n"
           "  --host ADDRESS     the server's address, which a started one listens on (127.0.0.1)\n"
           "  --port N           the server's port (5599)\n"
           "  --server PATH      start this server program on the port (else one is running)\n"
           "  --server-cpu N     pin the started server to core N (nodes: N, N+1, ...)\n"
           "  --nodes N          a cluster of N nodes on ports PORT..PORT+N-1, rooms dealt over them (1)\n"
           "  --redis HOST:PORT  the Redis the started nodes share (needed for --nodes over 1 with "
           "--server)\n"
           "  --kill-node-after S  kill -9 the last started node S s into the measurement; its\n"
           "                     players reconnect to the others and go back into their rooms there,\n"
           "                     and the latency from then on is reported apart (0: never)\n"
           "  --redirects        each player connects to a random node, so joins are redirected to\n"
           "                     the room's node; redirects followed and failed are reported\n"
           "  --help             this text\n";
}

std::optional<LoadOptions> parseLoadOptions(std::span<const std::string_view> args, std::string& error) {
    LoadOptions o;
    constexpr int kMany = 1'000'000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            // Parsing goes on after this, so a bad option further along still gives an error
            // instead of the help.
            o.help = true;
            continue;
        }
        if (name == "--redirects") {
            o.redirects = true;
            continue;
        }
        // Tested before a value is looked for, so a misspelt last option is reported as unknown,
        // not as lacking a value. A new option with a value must be added both here and to the
        // chain below; if it is only here, its value is accepted and ignored.
        const bool known = name == "--clients" || name == "--room-size" || name == "--rate" ||
                           name == "--seconds" || name == "--ramp-seconds" || name == "--threads" ||
                           name == "--port" || name == "--server" || name == "--server-cpu" ||
                           name == "--nodes" || name == "--redis" || name == "--kill-node-after" ||
                           name == "--host";
        if (!known) {
            error = "unknown option " + std::string(name) + " (--help lists them)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like: in "--clients --help" the second word
        // is the value, and is refused as a number. A repeated option overwrites the earlier one.
        const std::string_view value = args[++i];
        bool ok = true;
        if (name == "--clients")
            ok = parseNumber(value, o.clients, 1, kMany);
        else if (name == "--room-size")
            ok = parseNumber(value, o.roomSize, 1, 255);
        else if (name == "--rate")
            ok = parseNumber(value, o.rate, 1, 1000);
        else if (name == "--seconds")
            ok = parseNumber(value, o.seconds, 1, 24 * 3600);
        else if (name == "--threads")
            ok = parseNumber(value, o.threads, 1, 256);
        else if (name == "--kill-node-after")
            ok = parseNumber(value, o.killNodeAfter, 0, 24 * 3600);
        else if (name == "--nodes")
            ok = parseNumber(value, o.nodes, 1, 64);
        else if (name == "--redis") {
            // Only the presence of a colon is checked; the host and port around it are not parsed
            // here.
            ok = value.find(':') != std::string_view::npos;
            o.redis = std::string(value);
        } else if (name == "--server-cpu")
            ok = parseNumber(value, o.serverCpu, 0, 4095);
        else if (name == "--port") {
            // An int, to match the type of the limits; the narrowing below loses nothing, as a
            // value that passed is at most 65535.
            int port = 0;
            ok = parseNumber(value, port, 1, int(std::numeric_limits<std::uint16_t>::max()));
            o.port = std::uint16_t(port);
        } else if (name == "--ramp-seconds") {
            // from_chars for double: plain decimal text only.
            double seconds = 0;
            // from_chars also reads "inf" and "nan" for a double. The range test refuses both:
            // infinity is over 3600, and any comparison with nan is false.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            ok = ec == std::errc() && end == value.data() + value.size() && seconds >= 0 && seconds <= 3600;
            o.rampSeconds = seconds;
        } else if (name == "--host") {
            ok =
                !value.empty() && value.size() <= 253 && value.find_first_of(" \t") == std::string_view::npos;
            o.host = std::string(value);
        } else if (name == "--server") {
            ok = !value.empty();
            o.serverPath = std::string(value);
        }
        if (!ok) {
            error = "bad value '" + std::string(value) + "' for " + std::string(name);
            return std::nullopt;
        }
    }
    // Needed just when the tool starts the nodes itself; for nodes already running it has no Redis
    // address to pass on.
    if (o.nodes > 1 && !o.serverPath.empty() && o.redis.empty()) {
        error = "--nodes over 1 with --server needs --redis HOST:PORT for the nodes to share";
        return std::nullopt;
    }
    // The kill must leave part of the measurement after it: with 20 seconds, 19 is accepted and 20
    // refused. It also needs a node the tool started, and another one for the players to move to.
    if (o.killNodeAfter > 0 && (o.nodes < 2 || o.serverPath.empty() || o.killNodeAfter >= o.seconds)) {
        error = "--kill-node-after wants started --nodes (two or more) and a time within --seconds";
        return std::nullopt;
    }
    if (o.redirects && o.nodes < 2) {
        error = "--redirects wants a cluster (--nodes 2 or more)";
        return std::nullopt;
    }
    // The last node listens on port + nodes - 1. From 65530, six nodes end at 65535 and pass,
    // while seven would need 65536. The sum is done in int, so it can't wrap round.
    if (int(o.port) + o.nodes - 1 > int(std::numeric_limits<std::uint16_t>::max())) {
        error = "--port leaves no room for --nodes ports";
        return std::nullopt;
    }
    return o;
}

}  // namespace server
