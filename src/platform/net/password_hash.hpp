#pragma once

// A room's password as the server keeps it: libsodium's Argon2id string, which holds its own
// random salt and cost, so neither a memory dump nor timing tells a guesser anything about
// the text, and each guess costs the guesser the hash. The cost keeps a join check to a few
// milliseconds of one core (bench/server_password.cpp measures it); the fuzz build uses the
// cheapest cost, so fuzzing spends its time on the service and not in the hash.

#include <optional>
#include <string>
#include <string_view>

namespace eng::net {

class PasswordHash {
  public:
    // Null only when the hash could not be made (out of memory).
    static std::optional<PasswordHash> make(std::string_view password);
    // Constant-time whatever the attempt.
    bool matches(std::string_view attempt) const;
    // The stored form ("$argon2id$v=19$m=...").
    const std::string& stored() const { return m_stored; }

  private:
    std::string m_stored;
};

}  // namespace eng::net
