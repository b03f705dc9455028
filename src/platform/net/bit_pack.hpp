#pragma once

// Values of any width from 1 to 32 bits, packed one after another into bytes (lowest bit
// first), for state streams where every byte is sent many times a second to every player.
// Reading past the end gives zeros and marks the reader bad instead of failing.

#include <cstdint>
#include <vector>

namespace eng::net {

class BitWriter {
  public:
    // The lowest `bits` of `value` (1..32).
    void put(std::uint32_t value, int bits);
    // A signed value in `bits` two's-complement bits; out-of-range values are clamped.
    void putSigned(std::int32_t value, int bits);
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

  private:
    std::vector<std::uint8_t> m_bytes;
    int m_used = 8;  // bits used of the last byte
};

class BitReader {
  public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint32_t get(int bits);
    std::int32_t getSigned(int bits);
    bool ok() const { return m_ok; }
    // Whole bytes taken so far (a partly read byte counts).
    std::size_t bytesUsed() const { return (m_bit + 7) / 8; }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_bit = 0;
    bool m_ok = true;
};

}  // namespace eng::net
