/*
 * Packs a move state into a few bytes and back, and decides when one is worth sending.
 * writeMoveState and readMoveState must handle the same fields in the same order, with the same
 * widths and scales, since nothing in the bytes names them. The flags go first because they tell
 * the reader whether a wall angle or a ledge height follows.
 */
#include "netgame/network_player_move_state.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/net/bit_pack.hpp"

using namespace eng;

namespace {

// One bit for each of the flags captureMoveState sets. A different width shifts every later field,
// so both ends must agree on it.
constexpr int kFlagBits = 11;
constexpr std::uint16_t kKnownFlags = (1u << kFlagBits) - 1u;
constexpr int kYawBits = 10;   // 0.35 degree steps
constexpr float kSpeed = 4.f;  // quarter metres a second, up to 31.75 m/s
constexpr float kTwist = 127.f / 180.f;
constexpr float kBend = 127.f / 90.f;
constexpr float kWallAngle = 127.f / 180.f;
constexpr float kHeight = 50.f;  // 2 cm steps, up to 5.1 m

// A value that is not finite becomes 0, and the clamp keeps the integer conversion in range. A
// speed of 3.1 at scale 4 gives 12.4, is sent as 12 and reads back as 3.
std::int32_t quantised(float v, float scale) {
    return std::isfinite(v) ? std::int32_t(std::clamp(std::round(v * scale), -1e6f, 1e6f)) : 0;
}

bool onWall(const RemoteMoveState& s) {
    return s.has(RemoteMoveState::WallRunning) || s.has(RemoteMoveState::WallHanging);
}
bool onLedge(const RemoteMoveState& s) {
    return s.has(RemoteMoveState::LedgeGrabbing) || s.has(RemoteMoveState::Hanging);
}

// Measured the short way round: 359 and 1 are 2 degrees apart, not 358.
float angleGap(float a, float b) {
    return std::fabs(std::remainder(a - b, 360.f));
}

bool changedToShow(const RemoteMoveState& now, const RemoteMoveState& sent) {
    return distance(now.velocity, sent.velocity) > 0.5f || angleGap(now.bodyYaw, sent.bodyYaw) > 3.f ||
           angleGap(now.spine.x, sent.spine.x) > 3.f || std::fabs(now.spine.y - sent.spine.y) > 3.f ||
           (onWall(now) && angleGap(now.wallAngle, sent.wallAngle) > 3.f) ||
           (onLedge(now) && std::fabs(now.parkourHeight - sent.parkourHeight) > 0.05f);
}

}  // namespace

void writeMoveState(net::ViewStream& out, const RemoteMoveState& s) {
    net::BitWriter bits;
    bits.put(s.flags & kKnownFlags, kFlagBits);
    // A yaw of 270 becomes -90, a turn of -0.25, then -256, which the mask stores as 768 in ten
    // bits; read as signed that is -256 again, so -90.
    const float turn = std::isfinite(s.bodyYaw) ? std::remainder(s.bodyYaw, 360.f) / 360.f : 0.f;
    bits.put(std::uint32_t(std::int64_t(std::round(turn * float(1 << kYawBits)))) & ((1u << kYawBits) - 1u),
             kYawBits);
    bits.putSigned(quantised(s.spine.x, kTwist), 8);
    bits.putSigned(quantised(s.spine.y, kBend), 8);
    bits.putSigned(quantised(s.velocity.x, kSpeed), 8);
    bits.putSigned(quantised(s.velocity.y, kSpeed), 8);
    bits.putSigned(quantised(s.velocity.z, kSpeed), 8);
    if (onWall(s)) bits.putSigned(quantised(s.wallAngle, kWallAngle), 8);
    if (onLedge(s)) bits.put(std::uint32_t(std::clamp(quantised(s.parkourHeight, kHeight), 0, 255)), 8);
    out.sendBytes(bits.bytes());
}

bool readMoveState(net::ViewStream& in, RemoteMoveState& s) {
    net::BitReader bits(in.rest(), in.remaining());
    // Decoded into a copy, so a broken message leaves `s` untouched.
    RemoteMoveState r = s;
    r.flags = std::uint16_t(bits.get(kFlagBits) & kKnownFlags);
    r.bodyYaw = float(bits.getSigned(kYawBits)) * 360.f / float(1 << kYawBits);
    r.spine.x = float(bits.getSigned(8)) / kTwist;
    r.spine.y = float(bits.getSigned(8)) / kBend;
    r.velocity.x = float(bits.getSigned(8)) / kSpeed;
    r.velocity.y = float(bits.getSigned(8)) / kSpeed;
    r.velocity.z = float(bits.getSigned(8)) / kSpeed;
    if (onWall(r)) r.wallAngle = float(bits.getSigned(8)) / kWallAngle;
    if (onLedge(r)) r.parkourHeight = float(bits.get(8)) / kHeight;
    if (!bits.ok()) {
        in.markBroken();
        Log::warn("netgame", "a broken move state; the body keeps the last one");
        return false;
    }
    in.skip(bits.bytesUsed());
    // The lowest 8-bit value, -128, would otherwise give a twist of about -181 degrees.
    r.spine.x = std::clamp(r.spine.x, -180.f, 180.f);
    r.spine.y = std::clamp(r.spine.y, -90.f, 90.f);
    s = r;
    return true;
}

// Counts calls, not time: while nothing changes, nine calls after a send return false and the
// tenth sends again.
bool MoveStateSender::due(const RemoteMoveState& now) {
    ++m_sinceSent;
    bool send = !m_sentAny || m_repeatsLeft > 0 || m_sinceSent >= kRefreshEvery;
    if (m_sentAny && now.flags != m_sent.flags) {
        send = true;
        m_repeatsLeft = kRepeats + 1;  // this send and two more
    }
    // Changes a body would show (two velocity steps, a few degrees), ten times a second at most:
    // a blend between animations needs no more.
    send = send || (m_sinceSent >= kChangesEvery && changedToShow(now, m_sent));
    if (!send) return false;
    if (m_repeatsLeft > 0) --m_repeatsLeft;
    m_sentAny = true;
    m_sent = now;
    m_sinceSent = 0;
    return true;
}
