/*
 * Appends values as raw bytes to one buffer when writing and copies them back out through a read
 * position. The bytes carry no type tags, so the reader's calls must match the writer's in type
 * and order. Typed reads share one bounds check, whose failure mark is not cleared by later reads.
 */
#include "platform/net/view_stream.hpp"

#include <bit>
#include <cstring>

namespace eng::net {

static_assert(std::endian::native == std::endian::little, "the stream format is little-endian");

void ViewStream::put(const void* p, std::size_t n) {
    auto* b = static_cast<const std::uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
}

bool ViewStream::take(void* p, std::size_t n) {
    if (m_writing || m_read + n > m_data.size()) {
        // Zeroed because several typed readers pass an uninitialised variable; the read position
        // stays where it was.
        std::memset(p, 0, n);
        m_ok = false;
        return false;
    }
    std::memcpy(p, m_data.data() + m_read, n);
    m_read += n;
    return true;
}

void ViewStream::send(float v) {
    put(&v, 4);
}
void ViewStream::send(std::int32_t v) {
    put(&v, 4);
}
void ViewStream::send(bool v) {
    const std::uint8_t b = v ? 1 : 0;
    put(&b, 1);
}
void ViewStream::send(Vec3 v) {
    send(v.x);
    send(v.y);
    send(v.z);
}
void ViewStream::send(Quat q) {
    send(q.x);
    send(q.y);
    send(q.z);
    send(q.w);
}
void ViewStream::send(std::string_view s) {
    // The length prefix is one byte, so a 300-byte text goes out as its first 255 bytes.
    const std::uint8_t n = std::uint8_t(std::min<std::size_t>(s.size(), 255));
    put(&n, 1);
    put(s.data(), n);
}

void ViewStream::sendBytes(const std::vector<std::uint8_t>& bytes) {
    put(bytes.data(), bytes.size());
}

void ViewStream::skip(std::size_t n) {
    if (m_writing || n > m_data.size() - m_read) {
        m_ok = false;
        // Moving to the end leaves nothing for later readers to take.
        m_read = m_data.size();
        return;
    }
    m_read += n;
}

float ViewStream::receiveFloat() {
    float v;
    take(&v, 4);
    return v;
}
std::int32_t ViewStream::receiveInt() {
    std::int32_t v;
    take(&v, 4);
    return v;
}
bool ViewStream::receiveBool() {
    std::uint8_t b;
    take(&b, 1);
    return b != 0;
}
Vec3 ViewStream::receiveVec3() {
    const float x = receiveFloat(), y = receiveFloat(), z = receiveFloat();
    return {x, y, z};
}
Quat ViewStream::receiveQuat() {
    const float x = receiveFloat(), y = receiveFloat(), z = receiveFloat(), w = receiveFloat();
    // Four zeros are no rotation, so a failure here or earlier in the stream gives the identity.
    if (!m_ok) return kIdentity;
    return Quat(w, x, y, z);
}
std::string ViewStream::receiveString() {
    std::uint8_t n = 0;
    if (!take(&n, 1)) return {};
    std::string s(n, '\0');
    if (!take(s.data(), n)) return {};
    return s;
}

}  // namespace eng::net
