/*
 * Wraps libsodium's key exchange and secret-key encryption. A KeyPair feeds forClient or
 * forServer, which check the other side's key size and derive one key for each direction. The
 * client's sending key equals the server's receiving key, so what one side seals the other can
 * open.
 */
#include "platform/net/session_keys.hpp"

#include <sodium.h>

#include "platform/core/log.hpp"
#include "platform/net/wire.hpp"

namespace eng::net {
namespace {

static_assert(kPublicKeyBytes == crypto_kx_PUBLICKEYBYTES);
static_assert(kSealOverhead == crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
// Lets a derived session key be used directly as the encryption key.
static_assert(crypto_kx_SESSIONKEYBYTES == crypto_secretbox_KEYBYTES);

// libsodium must be set up once before use; doing it again is harmless and thread-safe.
bool ready() {
    // A local static runs its initialiser once, even with several threads, so a failure is logged
    // once and then remembered.
    static const bool ok = [] {
        if (sodium_init() >= 0) return true;
        Log::error("net", "libsodium could not be initialised; passwords cannot be sent");
        return false;
    }();
    return ok;
}

}  // namespace

// If libsodium is not ready no pair is generated, and forClient and forServer then return null.
KeyPair::KeyPair() : m_public(crypto_kx_PUBLICKEYBYTES) {
    if (ready()) crypto_kx_keypair(m_public.data(), m_secret.data());
}

// Unlike a plain memset just before destruction, sodium_memzero is not optimised away. Each copy
// wipes its own bytes.
KeyPair::~KeyPair() {
    sodium_memzero(m_secret.data(), m_secret.size());
}

SessionKeys::~SessionKeys() {
    sodium_memzero(m_send.data(), m_send.size());
    sodium_memzero(m_receive.data(), m_receive.size());
}

std::optional<SessionKeys> SessionKeys::forClient(const KeyPair& mine, const Bytes& serverPublicKey) {
    // libsodium takes a bare pointer and reads a fixed number of bytes, so the size must be
    // checked first.
    if (!ready() || serverPublicKey.size() != crypto_kx_PUBLICKEYBYTES) return std::nullopt;
    SessionKeys k;
    if (crypto_kx_client_session_keys(k.m_receive.data(), k.m_send.data(), mine.m_public.data(),
                                      mine.m_secret.data(), serverPublicKey.data()) != 0)
        return std::nullopt;
    return k;
}

std::optional<SessionKeys> SessionKeys::forServer(const KeyPair& mine, const Bytes& clientPublicKey) {
    if (!ready() || clientPublicKey.size() != crypto_kx_PUBLICKEYBYTES) return std::nullopt;
    SessionKeys k;
    if (crypto_kx_server_session_keys(k.m_receive.data(), k.m_send.data(), mine.m_public.data(),
                                      mine.m_secret.data(), clientPublicKey.data()) != 0)
        return std::nullopt;
    return k;
}

// The layout is nonce, then authentication tag, then ciphertext: 8 characters give 24 + 16 + 8 =
// 48 bytes.
Bytes SessionKeys::seal(std::string_view text) const {
    if (text.empty()) return {};
    Bytes out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size());
    // The nonce must not repeat under one key; it is sent in front because the receiver needs it.
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(),
                          m_send.data());
    return out;
}

std::optional<std::string> SessionKeys::open(const Bytes& sealed) const {
    if (sealed.empty()) return std::string();
    // Without this test the subtraction below would wrap for short input. A sealed size of 48
    // gives 8 characters.
    if (sealed.size() < kSealOverhead) return std::nullopt;
    std::string text(sealed.size() - kSealOverhead, '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(text.data()), sealed.data() + crypto_secretbox_NONCEBYTES,
            sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), m_receive.data()) != 0)
        return std::nullopt;
    return text;
}

}  // namespace eng::net
