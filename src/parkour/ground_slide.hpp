#pragma once

#include "parkour/parkour_parts.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the ground slide (fields of ac_FPParkour).
struct GroundSlideTuning {
    float MotorGroundSlideForce = 0.2f;  // forward push over 10 steps
    float MinBuildUp = 2;                // s of fast running before a slide (base input)
    float MinSpeedToBuildup = 20;        // m/s that counts as fast
    float GroundSlideSpeedMinimum = 2;   // m/s below which the slide ends
    float GroundSlideCooldown = 1.5f;    // s between slides

    void tuningFields(eng::Fields& f);
};

// A slide along the ground at speed: built up by fast running and a second on the ground
// since the last landing (base controller), with the body locked to the slide's direction
// while the view may turn.
class GroundSlideMove {
  public:
    GroundSlideMove(ParkourParts& parts, const GroundSlideTuning& tuning)
        : m_parts(parts), m_tuning(tuning) {}

    void reset();  // at creation: no cooldown
    // The base controller's rule: built up, out of cooldown, full forward, a second on the ground.
    bool canStart() const;
    bool cooledDown() const { return m_parts.now() >= m_CanGroundslideAgain; }
    void onStart();
    void onStop();
    // Per physics step: the build-up, the locked direction and view window, the end speed.
    void update();
    // Per frame (base input): canSlide comes back 1 s after a landing.
    void landingCoolDown();

    float m_GroundSlideBuildup = 0;
    double m_CanGroundslideAgain = 0;
    eng::Vec3 m_GroundSlideLookDirection{0.f};
    bool m_GroundSliding = false;
    bool canSlide = true;
    bool grounded = true;  // what the landing cool-down saw last frame

  private:
    eng::Routine coolDownAfterJump();

    ParkourParts& m_parts;
    const GroundSlideTuning& m_tuning;
    eng::RoutineId m_CoolDownRoutine;
};
