/*
 * Carries a body's movement between animation parameters and a compact MoveState. readMoveState
 * packs parameters into flag bits and floats, applyMoveState writes them back along with values
 * derived from them, and blendMoveStates gives the state between two samples. One flag table
 * drives both directions, so a new flag needs only one row there.
 */
#include "race/move_state.hpp"

#include <cmath>

#include "platform/anim/parameters.hpp"

namespace race {

namespace {

struct FlagName {
    MoveState::Flag flag;
    const char* read;     // the parameter the bit is read from
    const char* alsoSet;  // a second name the body animator gives the same state, or null
};

constexpr FlagName kFlags[] = {
    {MoveState::kGrounded, "IsGrounded", nullptr},
    {MoveState::kCrouching, "IsCrouching", nullptr},
    {MoveState::kDead, "IsDead", nullptr},
    {MoveState::kWallRunning, "WallRunning", nullptr},
    {MoveState::kLedgeGrabbing, "IsLedgeGrabbing", "StartLedgeGrab"},
    {MoveState::kLedgeHanging, "IsLedgeHanging", "Hanging"},
    {MoveState::kDashing, "IsDashing", "StartDash"},
    {MoveState::kGroundSliding, "IsGroundSliding", "StartGroundSlide"},
    {MoveState::kWallHanging, "IsWallHanging", "StartWallHang"},
};

}  // namespace

float MoveState::speed() const {
    return std::hypot(forward, strafe);
}

MoveState readMoveState(const eng::AnimationParameters& body) {
    MoveState s;
    s.flags = 0;
    for (const FlagName& f : kFlags)
        if (body.getBool(f.read)) s.flags |= f.flag;
    s.forward = body.getFloat("Forward");
    s.strafe = body.getFloat("Strafe");
    s.vertical = body.getFloat("VerticalMove");
    s.wallAngle = body.getFloat("WallAngle");
    return s;
}

void applyMoveState(const MoveState& state, eng::AnimationParameters& body) {
    for (const FlagName& f : kFlags) {
        body.setBool(f.read, state.has(f.flag));
        if (f.alsoSet) body.setBool(f.alsoSet, state.has(f.flag));
    }
    const float speed = state.speed();
    body.setFloat("Forward", state.forward);
    body.setFloat("Strafe", state.strafe);
    body.setFloat("Speed", speed);
    body.setFloat("VerticalMove", state.vertical);
    body.setFloat("WallAngle", state.wallAngle);
    // Forward and strafe of 0.4 each give a speed of about 0.57, which counts as moving; 0.3 each
    // give 0.42, which does not.
    body.setBool("IsMoving", speed > 0.5f);
    body.setBool("IsFirstPerson", false);
}

MoveState blendMoveStates(const MoveState& a, const MoveState& b, float f) {
    // Flags cannot be blended, so they stay those of a, even at f = 1. The floats are linear:
    // forward going from 2 to 6 is 3 at f = 0.25.
    MoveState s = a;
    s.forward = a.forward + (b.forward - a.forward) * f;
    s.strafe = a.strafe + (b.strafe - a.strafe) * f;
    s.vertical = a.vertical + (b.vertical - a.vertical) * f;
    s.wallAngle = a.wallAngle + (b.wallAngle - a.wallAngle) * f;
    return s;
}

}  // namespace race
