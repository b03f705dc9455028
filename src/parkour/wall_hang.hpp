#pragma once

#include <string>

#include "parkour/double_jump.hpp"
#include "parkour/ledge_grab.hpp"
#include "parkour/parkour_parts.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the wall jump (fields of ac_FPParkour).
struct WallJumpTuning {
    std::string IgnoreWallJumpTag;       // this tag never counts as a wall to jump off
    float WallJumpForwardForce = 0.05f;  // along the view, times a tenth of the forward speed
    float WallJumpForce = 0.1f;          // away from the wall
    float WallJumpUpForce = 0.3f;        // upward throttle: 0.3 rises about 2.1 m

    void tuningFields(eng::Fields& f);
};

// Scene tuning of the wall hang (fields of ac_FPParkour).
struct WallHangTuning {
    std::string IgnoreWallHangTag;
    float WallHangDuration = 3;        // longest hang, s
    float LosingGripStart = 0.75f;     // share of the hang after which the grip weakens
    float LosingGripGravity = 0.003f;  // gravity factor while slipping down

    void tuningFields(eng::Fields& f);
};

// The two moves a wall touched in the air arms: the wall jump (off the wall, along the view
// and up) and the wall hang (cling for a few seconds, then slip). A jump pressed during a hang
// jumps off the wall.
class WallHangMove {
  public:
    WallHangMove(ParkourParts& parts, const WallJumpTuning& jump, const WallHangTuning& hang,
                 DoubleJumpMove& doubleJump, const LedgeGrabMove& ledge)
        : m_parts(parts), m_jump(jump), m_hang(hang), m_doubleJump(doubleJump), m_ledge(ledge) {}

    // What a contact's wall probe hit did to the wall jump.
    enum class Contact {
        Checked,
        Ignored,  // an ignore tag is set and the probe hit nothing: the rest of the contact is skipped
    };
    // Arms the wall jump off a near-vertical wall touched in the air (and disarms the double
    // jump); a grounded contact disarms it.
    Contact checkWallJump(const eng::RaycastHit& hit);
    // Arms the hang the same way, once per wall plane.
    void checkWallHang(const eng::RaycastHit& hit);

    bool canStartJump() const;
    void onStartJump();
    void onStopJump();
    bool canStartHang() const;
    void onStartHang();
    void onStopHang();
    // Per physics step, last of the step: the hang's timer and its loss of grip.
    void update();

    // A wall run arms both moves, and its end disarms them.
    void arm() { m_CanWallHang = m_WallJumpAble = true; }
    void disarm() { m_CanWallHang = m_WallJumpAble = false; }
    // A ledge grab takes over from the hang.
    void forgetHang() { m_CanWallHang = m_IsWallHanging = false; }
    // Landing: the ground has been touched, the last wall may be jumped off again.
    void landed();

    bool m_MotorWallJumpDone = true;
    bool m_WallJumpAble = false;
    eng::Vec3 m_WallJumpHitNormal{0.f};
    eng::Vec3 m_WallJumpHitPoint{0.f};
    // The wall plane the last wall jump pushed off, until the ground or another surface is
    // touched: jumping off the same plane again would climb one wall without end.
    bool m_HasLastWallJump = false;
    eng::Vec3 m_LastWallJumpNormal{0.f};
    float m_LastWallJumpOffset = 0;  // the plane's distance from the origin along its normal
    float m_WallHangTimer = 0;
    eng::Vec3 m_WallHangHitNormal{0.f};
    bool m_CanWallHang = false;
    bool m_IsWallHanging = false;
    // The grip weakened in this hang; it stays weak until the hang ends.
    bool m_LosingGrip = false;

  private:
    bool onLastWallJumpPlane(eng::Vec3 normal, eng::Vec3 point) const;

    ParkourParts& m_parts;
    const WallJumpTuning& m_jump;
    const WallHangTuning& m_hang;
    DoubleJumpMove& m_doubleJump;
    const LedgeGrabMove& m_ledge;
};
