#pragma once

// The pose a player's owner streams to every other player many times a second, in a few bytes.
//
// Position: centimetres. The short form carries only the low 14 bits of each coordinate; a
// reader completes them from where it believes the owner is (its copy's last target), which
// is right while the owner moved less than 81 m on each axis since that reader's last pose.
// The full form (24 bits a coordinate, up to 83 km from the origin) goes out for the first
// sends, after a jump (a respawn) and every kFullEvery sends, so a copy that joined late or
// lost poses finds the owner again; a reader that has not had a full pose yet waits for one.
// Rotation: a yaw alone in 12 bits (a character stands upright), or, when it is tilted, the
// three smallest quaternion components in 10 bits each. An owner standing still sends its
// pose a few times, then only the full one every kFullEvery sends.
//
//   short, upright: 7 bytes   full, upright: 11 bytes   (tilted: 3 bytes more)

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/net/view_stream.hpp"

namespace eng::net {

class PoseWriter {
  public:
    // The first sends, and the sends after a jump, are full: a lost one must not leave a copy
    // unable to complete the short ones.
    static constexpr int kFullRepeats = 3;
    // At the usual 20 sends a second a copy waits at most half a second for a full pose.
    static constexpr int kFullEvery = 10;
    // A move between two sends larger than any run or fall makes (a respawn), metres.
    static constexpr float kJump = 4.f;

    // A pose that has not changed goes this many sends in a row, then waits.
    static constexpr int kStillRepeats = 3;

    // This send's pose; false when it is held back because the owner stands still.
    bool write(ViewStream& out, Vec3 position, Quat rotation);
    // Writes this send's held-back pose after all (a component after it has news to send).
    bool writeHeld(ViewStream& out);

  private:
    int m_sends = 0;
    int m_fullLeft = kFullRepeats;
    Vec3 m_last{0.f};
    std::vector<std::uint8_t> m_lastShort, m_held;
    int m_stillSends = 0;
};

class PoseReader {
  public:
    enum class Result { Pose, WaitingForFull, Broken };
    // `near`: where this copy believes the owner is. The pose is in `position` / `rotation`
    // when the result is Pose; they are untouched otherwise.
    Result read(ViewStream& in, Vec3 near, Vec3& position, Quat& rotation);
    bool hadFull() const { return m_hadFull; }

  private:
    bool m_hadFull = false;
};

}  // namespace eng::net
