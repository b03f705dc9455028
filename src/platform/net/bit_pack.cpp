/*
 * Packs values bit by bit and reads them back. No widths are stored, so the reader must ask for
 * the same widths in the order they were written.
 */
#include "platform/net/bit_pack.hpp"

#include <algorithm>

namespace eng::net {

void BitWriter::put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        // m_used starts at 8, so the first bit written appends the first byte.
        if (m_used == 8) {
            m_bytes.push_back(0);
            m_used = 0;
        }
        if ((value >> i) & 1u) m_bytes.back() = std::uint8_t(m_bytes.back() | (1u << m_used));
        ++m_used;
    }
}

void BitWriter::putSigned(std::int32_t value, int bits) {
    const std::int64_t high = (std::int64_t(1) << (bits - 1)) - 1;
    // With 4 bits the range is -8 to 7, so 9 is written as 7.
    const std::int64_t v = std::clamp<std::int64_t>(value, -high - 1, high);
    put(std::uint32_t(v), bits);
}

std::uint32_t BitReader::get(int bits) {
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++m_bit) {
        if (m_bit / 8 >= m_size) {
            m_ok = false;
            return 0;
        }
        if ((m_data[m_bit / 8] >> (m_bit % 8)) & 1u) value |= 1u << i;
    }
    return value;
}

std::int32_t BitReader::getSigned(int bits) {
    const std::uint32_t raw = get(bits);
    // A set top bit means negative: 13 in 4 bits gives 13 - 16 = -3.
    if (bits < 32 && (raw >> (bits - 1)) & 1u)
        return std::int32_t(std::int64_t(raw) - (std::int64_t(1) << bits));
    return std::int32_t(raw);
}

}  // namespace eng::net
