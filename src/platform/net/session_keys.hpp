#pragma once

// Keeping a room's password secret on its way to the server. Each side has a key pair; the
// client's is made for each connection, the server's once per service. They swap public keys
// in the greeting (Hello and Welcome) and each side derives the same two session keys from
// its own secret and the other's public key (X25519). A password then travels sealed with the
// client's sending key (XSalsa20-Poly1305, a fresh random nonce each time): only the server
// it greeted can open it, and a changed byte makes it unopenable.
//
// The server's key is not checked against anything the client knew before, so this keeps the
// text from anyone who listens, not from a machine that takes the server's place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/value.hpp"
#include "platform/net/wire.hpp"

namespace eng::net {

class KeyPair {
  public:
    KeyPair();  // a new random pair
    ~KeyPair();
    KeyPair(const KeyPair&) = default;
    KeyPair& operator=(const KeyPair&) = default;
    const Bytes& publicKey() const { return m_public; }

  private:
    friend class SessionKeys;
    Bytes m_public;
    std::array<std::uint8_t, 32> m_secret{};
};

class SessionKeys {
  public:
    // Null when the other side's public key is not a usable key.
    static std::optional<SessionKeys> forClient(const KeyPair& mine, const Bytes& serverPublicKey);
    static std::optional<SessionKeys> forServer(const KeyPair& mine, const Bytes& clientPublicKey);
    ~SessionKeys();
    SessionKeys(const SessionKeys&) = default;
    SessionKeys& operator=(const SessionKeys&) = default;

    // The text sealed for the other side; an empty text stays empty (no password at all).
    Bytes seal(std::string_view text) const;
    // What the other side sealed; null when it does not open (forged, changed or not for us).
    std::optional<std::string> open(const Bytes& sealed) const;

  private:
    SessionKeys() = default;
    std::array<std::uint8_t, 32> m_send{}, m_receive{};
};

}  // namespace eng::net
