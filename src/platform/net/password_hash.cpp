#include "platform/net/password_hash.hpp"

#include <sodium.h>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

#ifdef PARKOUR_CHEAP_PASSWORD_HASH
constexpr unsigned long long kPasses = crypto_pwhash_OPSLIMIT_MIN;
constexpr std::size_t kMemoryBytes = crypto_pwhash_MEMLIMIT_MIN;
#else
// One pass over 8 MiB: a few milliseconds of one core per join check (the server runs every
// check on its one thread, and its other players wait that long), and 8 MiB of memory a guess.
constexpr unsigned long long kPasses = 1;
constexpr std::size_t kMemoryBytes = 8u << 20;
#endif

}  // namespace

std::optional<PasswordHash> PasswordHash::make(std::string_view password) {
    if (sodium_init() < 0) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), kPasses, kMemoryBytes) != 0) {
        Log::error("net", "a room's password could not be hashed (out of memory)");
        return std::nullopt;
    }
    PasswordHash h;
    h.m_stored = out;
    return h;
}

bool PasswordHash::matches(std::string_view attempt) const {
    return crypto_pwhash_str_verify(m_stored.c_str(), attempt.data(), attempt.size()) == 0;
}

}  // namespace eng::net
