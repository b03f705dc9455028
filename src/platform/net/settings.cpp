/*
 * Builds the service settings in layers: defaults, then the JSON file, then environment variables,
 * so the later source wins. The environment is applied even when the file is missing or cannot be
 * read as JSON. Bad ports and regions are logged and leave the earlier value, while the rates and
 * timeouts from the file are clamped.
 */
#include "platform/net/settings.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/net/protocol.hpp"

namespace eng::net {

namespace {

// A number from the environment; false (logged) when it is set but is not one.
bool environmentNumber(const char* name, double& out) {
    // Unset and empty both count as not set and are not logged. The output is written only on
    // success, so callers keep their earlier value.
    const char* v = std::getenv(name);
    if (!v || !*v) return false;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // The whole text must be used up: for "12ms" parsing stops at the m, and the value is refused.
    if (!end || *end != 0) {
        Log::warn("net", std::string(name) + " '" + v + "' is not a number; ignored");
        return false;
    }
    out = d;
    return true;
}

}  // namespace

ServiceSettings ServiceSettings::load(const std::string& path) {
    ServiceSettings s;
    std::ifstream in(path);
    if (!in) {
        Log::warn("net", "service settings " + path + " not found; using defaults");
    } else {
        try {
            auto j = nlohmann::json::parse(in);
            s.address = j.value("address", s.address);
            // Read as an int so that 70000 is seen as out of range; converted straight to 16 bits
            // it would become 4464.
            const int port = j.value("port", int(s.port));
            if (port > 0 && port < 65536)
                s.port = std::uint16_t(port);
            else
                Log::warn("net", path + ": port " + std::to_string(port) + " out of range; using " +
                                     std::to_string(s.port));
            const std::string region = j.value("region", s.region);
            if (knownRegion(region))
                s.region = region;
            else
                Log::warn("net", path + ": unknown region '" + region + "'; using " + s.region);
            // Out-of-range values move to the nearest bound: 0 becomes 1 and 100 becomes 60.
            s.sendRate = std::clamp(j.value("sendRate", s.sendRate), 1, 60);
            s.connectTimeout = std::clamp(j.value("connectTimeout", s.connectTimeout), 0.1, 60.0);
            s.silenceTimeout = std::clamp(j.value("silenceTimeout", s.silenceTimeout), 1.0, 600.0);
            s.loopbackProbeTimeout =
                std::clamp(j.value("loopbackProbeTimeout", s.loopbackProbeTimeout), 0.05, 10.0);
            s.embeddedServer = j.value("embeddedServer", s.embeddedServer);
            // These values are stored as read, and pass through checked() at the end of
            // applyEnvironment.
            if (auto c = j.find("conditions"); c != j.end() && c->is_object()) {
                s.conditions.latencyMs = c->value("latencyMs", 0.0);
                s.conditions.jitterMs = c->value("jitterMs", 0.0);
                s.conditions.loss = c->value("loss", 0.0);
                s.conditions.seed = c->value("seed", s.conditions.seed);
            }
        } catch (const std::exception& e) {
            Log::warn("net", path + ": " + e.what() + "; using defaults");
            // A wrong type can throw after some fields are already set, so everything is reset and
            // no half-read file remains.
            s = ServiceSettings{};
        }
    }
    s.applyEnvironment();
    return s;
}

void ServiceSettings::applyEnvironment() {
    if (const char* a = std::getenv("PARKOUR_NET_ADDRESS"); a && *a) address = a;
    if (const char* p = std::getenv("PARKOUR_NET_PORT"); p && *p) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // The same whole-text rule as for other numbers, plus the port range 1 to 65535.
        if (end && *end == 0 && v > 0 && v < 65536)
            port = std::uint16_t(v);
        else
            Log::warn("net", std::string("PARKOUR_NET_PORT '") + p + "' is not a port; ignored");
    }
    if (const char* r = std::getenv("PARKOUR_NET_REGION"); r && *r) {
        if (knownRegion(r))
            region = r;
        else
            Log::warn("net", std::string("PARKOUR_NET_REGION '") + r + "' is not a region; ignored");
    }
    environmentNumber("PARKOUR_NET_LATENCY_MS", conditions.latencyMs);
    environmentNumber("PARKOUR_NET_JITTER_MS", conditions.jitterMs);
    environmentNumber("PARKOUR_NET_LOSS", conditions.loss);
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    // A seed of -5 becomes 0.
    if (double seed = 0; environmentNumber("PARKOUR_NET_SEED", seed))
        conditions.seed = std::uint32_t(std::clamp(seed, 0.0, 4294967295.0));
    // Comes last so that conditions from both the file and the environment go through it.
    conditions = conditions.checked();
}

bool isLoopbackAddress(const std::string& address) {
    return address == "localhost" || address.rfind("127.", 0) == 0 || address == "::1";
}

}  // namespace eng::net
