/*
 * Plays the peers of a service with no transport under it. The driver is the service's outbox, so
 * replies come back through send and are stored by peer, where greet looks for the welcome. A peer
 * must be connected before it greets, and must have greeted before seal can use its session keys.
 */
#include "service_fixture.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace test {

ServiceDriver::ServiceDriver(server::Options options) : m_service(options, *this) {}

void ServiceDriver::connect(server::PeerId peer, server::AddressId address, double now) {
    m_service.peerConnected(peer, address ? address : peer, now);
    greet(peer, now);
}

void ServiceDriver::greet(server::PeerId peer, double now) {
    // The first greeting creates the peer's keys; a repeated one sends the same public key.
    const auto& keys = m_keys[peer];
    feed(peer,
         eng::net::Hello{eng::net::kProtocolVersion, "1.20", "eu", "P" + std::to_string(peer),
                         keys.publicKey()},
         now);
    auto welcomes = received<eng::net::Welcome>(peer);
    // Counts all welcomes since the start, so a second one fails here too.
    ASSERT_EQ(welcomes.size(), 1u) << "peer " << peer << " was not welcomed";
    auto session = eng::net::SessionKeys::forClient(keys, welcomes[0].publicKey);
    ASSERT_TRUE(session);
    m_sessions.insert_or_assign(peer, *session);
}

void ServiceDriver::feed(server::PeerId peer, const eng::net::Message& m, double now) {
    m_service.peerMessage(peer, eng::net::channelOf(m), eng::net::encode(m), now);
}

eng::net::Bytes ServiceDriver::seal(server::PeerId peer, std::string_view text) const {
    return m_sessions.at(peer).seal(text);
}

void ServiceDriver::send(std::span<const server::PeerId> to, eng::net::Channel,
                         const std::vector<std::uint8_t>& bytes, std::vector<server::PeerId>& refused) {
    for (server::PeerId p : to) {
        if (p == refuse) {
            refused.push_back(p);
            continue;
        }
        m_got[p].push_back(bytes);
    }
}

void ServiceDriver::disconnect(server::PeerId peer, eng::net::ErrorCode reason) {
    disconnected.emplace_back(peer, reason);
}

}  // namespace test
