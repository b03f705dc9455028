#pragma once

// The service alone, without sockets, its peers played by the test: what it sends is kept per
// peer, each peer greets with a key and agrees its session keys as the game's client does,
// and the transport can be made to refuse everything for one peer.

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/protocol.hpp"
#include "platform/net/session_keys.hpp"
#include "server/service.hpp"

namespace test {

class ServiceDriver final : public server::Outbox {
  public:
    explicit ServiceDriver(server::Options options = {});
    server::Service& service() { return m_service; }

    // Connects `peer` from `address` (the peer's own number when 0) and greets.
    void connect(server::PeerId peer, server::AddressId address = 0, double now = 1.0);
    // The greeting of a peer already connected.
    void greet(server::PeerId peer, double now = 1.0);
    void feed(server::PeerId peer, const eng::net::Message& m, double now = 1.0);
    // A room's password as this peer's client would send it.
    eng::net::Bytes seal(server::PeerId peer, std::string_view text) const;

    // Everything sent to `peer` so far, as sent.
    const std::vector<std::vector<std::uint8_t>>& bytesTo(server::PeerId peer) { return m_got[peer]; }
    template <class T>
    std::vector<T> received(server::PeerId peer) {
        std::vector<T> out;
        for (auto& bytes : m_got[peer])
            if (auto m = eng::net::decode(bytes, eng::net::Direction::ToClient))
                if (auto* t = std::get_if<T>(&*m)) out.push_back(*t);
        return out;
    }

    server::PeerId refuse = 0;  // the transport refuses every message for this peer
    std::vector<std::pair<server::PeerId, eng::net::ErrorCode>> disconnected;

  private:
    void send(std::span<const server::PeerId> to, eng::net::Channel channel,
              const std::vector<std::uint8_t>& bytes, std::vector<server::PeerId>& refused) override;
    void disconnect(server::PeerId peer, eng::net::ErrorCode reason) override;

    server::Service m_service;
    std::map<server::PeerId, std::vector<std::vector<std::uint8_t>>> m_got;
    std::map<server::PeerId, eng::net::KeyPair> m_keys;
    std::map<server::PeerId, eng::net::SessionKeys> m_sessions;
};

}  // namespace test
