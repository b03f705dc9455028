#pragma once

#include <string>

#include "parkour/double_jump.hpp"
#include "parkour/ledge_grab.hpp"
#include "parkour/parkour_parts.hpp"
#include "parkour/wall_hang.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the wall run (fields of ac_FPParkour).
struct WallRunTuning {
    // When not empty, side walls must carry the tag "WallRun" to be run on.
    std::string IgnoreWallRunTag;
    float WallRunGravity = 0.08f;       // gravity factor while on the wall (walking is 0.2)
    float WallRunTilt = 1;              // camera roll strength; 0 keeps the view level
    float WallRunDuration = 2;          // longest run, s; 0 disables wall running
    float WallRunUpForce = 0.1f;        // upward push spread over the first half of the run
    float WallRunSpeedMinimum = 8;      // m/s along the ground needed to get onto a wall
    float WallRunAgainTimeout = 1;      // s before another run may start
    float WallRunRange = 1;             // wall probe length, metres
    float WallRunDismountForce = 0.1f;  // push off the wall when the run ends by itself
    bool WallRunInfinite = false;       // no time limit
    bool WallRunAutoRotateYaw = false;  // turn the view along a new wall

    void tuningFields(eng::Fields& f);
};

// Running along a wall beside the character, or up a wall straight ahead, for a limited time
// with lighter gravity, then pushing off it. Its start arms the wall jump and the wall hang;
// its end disarms them and gives the double jumps back.
class WallRunMove {
  public:
    WallRunMove(ParkourParts& parts, const WallRunTuning& tuning, WallHangMove& wall,
                DoubleJumpMove& doubleJump, const LedgeGrabMove& ledge)
        : m_parts(parts), m_tuning(tuning), m_wall(wall), m_doubleJump(doubleJump), m_ledge(ledge) {}

    void reset();  // at creation: no timeout yet
    // Reads the acceleration the "WallRun" state preset gives the motor (first activation).
    void captureMaxSpeed() { m_WallRunMaxSpeed = m_parts.motor().MotorAcceleration; }
    // A contact's wall probe hit: a wall to run on, and the start attempt.
    void onContact(const eng::RaycastHit& hit);
    bool canStart() const;
    void onStart();
    void onStop();
    // Per physics step while running: the time limit, the steering along the wall, and the
    // end when the wall is gone.
    void hold();
    // Per physics step: the camera's roll while on the wall.
    void tilt();
    // Landing: a new run may start at once, even on the wall last run on.
    void allowAgainNow() { m_CanWallRunAgain = m_parts.now(); }
    void forgetWall() { m_WallRunHitNormal = eng::Vec3(0.f); }
    // The texture of the wall being run on ("" when there is none).
    std::string wallTexture() const;
    // At each step of the head bob: a footstep on the wall's surface.
    void footstep();

    float m_WallAngle = 0;
    float m_WallRunMaxSpeed = 0;
    bool m_WallRunable = false;
    bool m_IsWallOnRight = false;
    bool m_IsWallInFront = false;
    eng::Handle<eng::GameObject> m_WallRunObject;
    bool m_IsWallRunning = false;
    float m_WallRunTimer = 0;
    double m_CanWallRunAgain = 0;
    eng::Vec3 m_WallRunHitPoint{0.f};
    eng::Vec3 m_WallRunHitNormal{0.f};
    eng::Vec3 m_WallRunDismountDirection{0.f};
    eng::Vec3 m_WallRunLookDirection{0.f};
    bool autoYawed = false;

  private:
    eng::Routine lineUp();
    void end(const char* reason);

    ParkourParts& m_parts;
    const WallRunTuning& m_tuning;
    WallHangMove& m_wall;
    DoubleJumpMove& m_doubleJump;
    const LedgeGrabMove& m_ledge;
    float m_WallRunPeak = 0;  // highest root height of the current wall run (trace only)
};
