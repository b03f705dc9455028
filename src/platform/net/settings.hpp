#pragma once

#include <cstdint>
#include <string>

#include "platform/net/link_conditions.hpp"

namespace eng::net {

// Where the multiplayer service is and how the client talks to it: assets/net/service.json,
// then the environment (PARKOUR_NET_ADDRESS, PARKOUR_NET_PORT, PARKOUR_NET_REGION) on top.
struct ServiceSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 5055;
    std::string region = "eu";  // default region: one of kRegions
    // How often owned network views write their observed state, per second.
    int sendRate = 20;
    // Seconds to wait for the service to answer a connect before giving up.
    double connectTimeout = 5.0;
    // Seconds the service may stay silent before its connection is taken as lost (a node that
    // died): the client then reconnects, to another node of the service when it knows one.
    double silenceTimeout = 10.0;
    // Seconds a loopback address may stay silent before the embedded server is started.
    double loopbackProbeTimeout = 0.5;
    // Start the service in-process when nothing answers on this machine.
    bool embeddedServer = true;
    // Test conditions on this client's side of the connection (off by default).
    LinkConditions conditions;

    // Reads the file (missing or broken: logged, defaults kept), then the environment.
    static ServiceSettings load(const std::string& path);
    void applyEnvironment();
};

bool isLoopbackAddress(const std::string& address);

}  // namespace eng::net
