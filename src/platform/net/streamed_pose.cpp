#include "platform/net/streamed_pose.hpp"

#include <algorithm>
#include <cmath>

#include "platform/net/bit_pack.hpp"

namespace eng::net {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kUnitsPerMetre = 100.f;  // centimetres
constexpr int kShortBits = 14;           // wraps every 163.84 m
constexpr int kFullBits = 24;            // up to 83,886 m either way
constexpr int kYawBits = 12;             // 0.09 degree steps
constexpr int kComponentBits = 10;       // a smallest-three component
constexpr std::uint32_t kFullFlag = 1u, kTiltedFlag = 2u;
constexpr float kComponentRange = 0.70710678f;  // no component but the largest is above 1/sqrt 2

std::int64_t units(float metres) {
    const float fullRange = float((1 << (kFullBits - 1)) - 1);
    return std::int64_t(std::clamp(std::round(metres * kUnitsPerMetre), -fullRange, fullRange));
}

// Upright within a tenth of a degree: the yaw alone says it.
bool upright(Quat q) {
    return q.x * q.x + q.z * q.z < 1e-6f;
}

float yawOf(Quat q) {
    return std::atan2(q.y, q.w) * 2.f;  // radians
}

}  // namespace

bool PoseWriter::write(ViewStream& out, Vec3 position, Quat rotation) {
    if (m_sends > 0 && distance(position, m_last) > kJump) m_fullLeft = kFullRepeats;
    const bool full = m_fullLeft > 0 || m_sends % kFullEvery == 0;
    if (m_fullLeft > 0) --m_fullLeft;
    ++m_sends;
    m_last = position;

    const float norm = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                 rotation.w * rotation.w);
    const Quat q = std::isfinite(norm) && norm > 1e-6f
                       ? Quat(rotation.w / norm, rotation.x / norm, rotation.y / norm, rotation.z / norm)
                       : Quat(1, 0, 0, 0);
    const bool tilted = !upright(q);
    BitWriter bits;
    bits.put((full ? kFullFlag : 0u) | (tilted ? kTiltedFlag : 0u), 2);
    for (float axis : {position.x, position.y, position.z}) {
        const std::int64_t u = std::isfinite(axis) ? units(axis) : 0;
        if (full)
            bits.putSigned(std::int32_t(u), kFullBits);
        else
            bits.put(std::uint32_t(u) & ((1u << kShortBits) - 1u), kShortBits);
    }
    if (!tilted) {
        const float turn = yawOf(q) / (2.f * kPi);  // -1..1 turns
        const float steps = float(1 << kYawBits);
        bits.put(std::uint32_t(std::int64_t(std::round(turn * steps))) & ((1u << kYawBits) - 1u), kYawBits);
    } else {
        float c[4] = {q.x, q.y, q.z, q.w};
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
        const float sign = c[largest] < 0.f ? -1.f : 1.f;  // q and -q are the same turn
        bits.put(std::uint32_t(largest), 2);
        const float scale = float((1 << (kComponentBits - 1)) - 1) / kComponentRange;
        for (int i = 0; i < 4; ++i)
            if (i != largest) bits.putSigned(std::int32_t(std::round(sign * c[i] * scale)), kComponentBits);
    }
    // Standing still: once the same pose went out kStillRepeats times (a lost one is made up
    // for), it is held back until it changes, a full one is due or the caller needs it.
    m_held.clear();
    if (!full) {
        m_stillSends = bits.bytes() == m_lastShort ? m_stillSends + 1 : 0;
        m_lastShort = bits.bytes();
        if (m_stillSends >= kStillRepeats) {
            m_held = bits.bytes();
            return false;
        }
    }
    out.sendBytes(bits.bytes());
    return true;
}

bool PoseWriter::writeHeld(ViewStream& out) {
    if (m_held.empty()) return false;
    out.sendBytes(m_held);
    m_held.clear();
    return true;
}

PoseReader::Result PoseReader::read(ViewStream& in, Vec3 near, Vec3& position, Quat& rotation) {
    BitReader bits(in.rest(), in.remaining());
    const std::uint32_t flags = bits.get(2);
    const bool full = flags & kFullFlag, tilted = flags & kTiltedFlag;
    Vec3 p{0.f};
    const float nearAxes[3] = {near.x, near.y, near.z};
    for (int a = 0; a < 3; ++a) {
        std::int64_t u = 0;
        if (full) {
            u = bits.getSigned(kFullBits);
        } else {
            // The coordinate nearest to where the copy believes the owner is with these low bits.
            const std::int64_t reference = std::isfinite(nearAxes[a]) ? units(nearAxes[a]) : 0;
            const std::int64_t period = std::int64_t(1) << kShortBits;
            const std::int64_t low = bits.get(kShortBits);
            std::int64_t diff = (low - reference) % period;
            if (diff < 0) diff += period;
            if (diff >= period / 2) diff -= period;
            u = reference + diff;
        }
        p[a] = float(u) / kUnitsPerMetre;
    }
    Quat q(1, 0, 0, 0);
    if (!tilted) {
        const std::int32_t step = bits.getSigned(kYawBits);
        const float yaw = float(step) / float(1 << kYawBits) * 2.f * kPi;
        q = Quat(std::cos(yaw / 2.f), 0.f, std::sin(yaw / 2.f), 0.f);
    } else {
        const int largest = int(bits.get(2));
        const float scale = kComponentRange / float((1 << (kComponentBits - 1)) - 1);
        float c[4] = {0, 0, 0, 0};
        float sum = 0.f;
        for (int i = 0; i < 4; ++i)
            if (i != largest) {
                c[i] = float(bits.getSigned(kComponentBits)) * scale;
                sum += c[i] * c[i];
            }
        c[largest] = std::sqrt(std::max(0.f, 1.f - sum));
        // Made-up components (from a broken or hostile peer) may add up past one: still a turn.
        const float norm = std::sqrt(sum + c[largest] * c[largest]);
        q = Quat(c[3] / norm, c[0] / norm, c[1] / norm, c[2] / norm);
    }
    if (!bits.ok()) {
        in.markBroken();
        return Result::Broken;
    }
    in.skip(bits.bytesUsed());
    if (!full && !m_hadFull) return Result::WaitingForFull;
    m_hadFull = true;
    position = p;
    rotation = q;
    return Result::Pose;
}

}  // namespace eng::net
