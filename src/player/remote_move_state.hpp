#pragma once

// What a remote copy's body needs to look like the owner's: the activities that run, how it
// moves and where it looks. The owner captures it every time it streams its pose; a remote
// copy's body animator takes its parameters from it instead of from the (disabled) parkour
// controller and motor of the copy.

#include <cstdint>

#include "platform/core/math.hpp"

struct RemoteMoveState {
    enum Flag : std::uint16_t {
        Grounded = 1 << 0,
        Running = 1 << 1,
        Crouching = 1 << 2,
        Jumping = 1 << 3,
        Dead = 1 << 4,
        WallRunning = 1 << 5,
        LedgeGrabbing = 1 << 6,
        Hanging = 1 << 7,
        Dashing = 1 << 8,
        GroundSliding = 1 << 9,
        WallHanging = 1 << 10,
    };
    std::uint16_t flags = Grounded;
    eng::Vec3 velocity{0.f};  // m/s, world
    float bodyYaw = 0.f;      // degrees, world
    eng::Vec2 spine{0.f};     // twist and bend, degrees
    float wallAngle = 0.f;
    float parkourHeight = 0.f;

    bool has(Flag f) const { return (flags & f) != 0; }
    void set(Flag f, bool on) { flags = on ? std::uint16_t(flags | f) : std::uint16_t(flags & ~f); }
};
