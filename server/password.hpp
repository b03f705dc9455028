#pragma once

// Room passwords are kept only as a salted, stretched SHA-256 digest and compared in constant
// time, so neither a memory dump nor timing tells a guesser anything about the text.

#include <array>
#include <cstdint>
#include <string_view>

namespace server {

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size);

class PasswordHash {
  public:
    static PasswordHash make(std::string_view password);
    bool matches(std::string_view attempt) const;

    const std::array<std::uint8_t, 16>& salt() const { return m_salt; }
    const std::array<std::uint8_t, 32>& digest() const { return m_digest; }

  private:
    static std::array<std::uint8_t, 32> derive(const std::array<std::uint8_t, 16>& salt,
                                               std::string_view text);
    std::array<std::uint8_t, 16> m_salt{};
    std::array<std::uint8_t, 32> m_digest{};
};

// Equal-length comparison that looks at every byte whatever it finds.
bool constantTimeEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);

}  // namespace server
