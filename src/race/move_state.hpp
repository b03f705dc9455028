#pragma once

// What the body was doing at a point of a run, compactly, so a ghost's body can play the same
// moves: which parkour move ran, whether the feet were on the ground, crouched or dead (bits),
// and how fast it moved relative to the view. Read from the body's animator parameters as the
// run is recorded, and written back into the ghost body's animator as it is raced.

#include <cstdint>

namespace eng {
class AnimationParameters;
}

namespace race {

struct MoveState {
    enum Flag : std::uint32_t {
        kGrounded = 1u << 0,
        kCrouching = 1u << 1,
        kDead = 1u << 2,
        kWallRunning = 1u << 3,
        kLedgeGrabbing = 1u << 4,
        kLedgeHanging = 1u << 5,
        kDashing = 1u << 6,
        kGroundSliding = 1u << 7,
        kWallHanging = 1u << 8,
    };
    static constexpr std::uint32_t kAllFlags = (1u << 9) - 1;

    std::uint32_t flags = kGrounded;
    float forward = 0.f;    // m/s along the view (horizontal)
    float strafe = 0.f;     // m/s to the view's right
    float vertical = 0.f;   // vertical speed over the run speed, -1..1
    float wallAngle = 0.f;  // degrees, the wall run's side

    bool has(Flag f) const { return (flags & f) != 0; }
    // Horizontal speed, m/s.
    float speed() const;
    bool operator==(const MoveState&) const = default;
};

MoveState readMoveState(const eng::AnimationParameters& body);
// Sets every parameter the body's moves are chosen by (the parkour ones in both of their
// names), as the player's own body animator would have.
void applyMoveState(const MoveState& state, eng::AnimationParameters& body);
// Between two states: speeds blended, the bits of the earlier one.
MoveState blendMoveStates(const MoveState& a, const MoveState& b, float f);

}  // namespace race
