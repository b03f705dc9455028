#pragma once

#include "platform/anim/parameters.hpp"
#include "platform/framework/fp_component.hpp"

namespace eng {

class Animator;
class FPMotor;
class FPCamera;

// Drives the full-body model of the player (seen in third person, and below the camera in
// first person): locomotion parameters on the model's Animator, the body's yaw under the
// view, the spine's twist toward the look direction. Sits on the body model, a child of
// the player. Each step is virtual; the game's parkour animator adds its own parameters.
//
// Parameters set every frame: "Forward", "Strafe" (local velocity, m/s), "Turn" (yaw change,
// degrees per second), "Pitch" (degrees), "VerticalMove" (vertical speed over the run speed
// of 12 m/s, clamped to -1..1), "Speed" (horizontal m/s), "IsGrounded", "IsMoving",
// "IsRunning", "IsCrouching", "IsJumping", "IsDead", "IsFirstPerson".
// After the parameters, the model's Animator is advanced (its controller poses the bones).
class BodyAnimator : public FPComponent {
  public:
    // Degrees the view may turn away from the feet before the feet step round to follow.
    float FeetAdjustAngle = 80.f;
    // Degrees a second the body turns to catch up with the view while moving or adjusting.
    float FeetAdjustSpeed = 360.f;
    // Share of the yaw between body and view taken by the spine (the rest is the head's).
    float SpineTwistShare = 0.7f;
    // "VerticalMove" below this counts as a hard fall coming (OnFastFall runs once per fall).
    float FastFallThreshold = -0.6f;
    // Where the body stands in first person, relative to its place in third person and
    // turned with the body, metres: a little behind the eye, so looking down shows the legs
    // and feet rather than the inside of the chest.
    Vec3 FirstPersonOffset{0.f, 0.f, 0.f};

    void awake() override;
    void lateUpdate() override;
    void fields(Fields& f) override;

    float bodyYaw() const { return m_bodyYaw; }
    // The spine's twist (yaw, relative to the body) and bend (pitch), degrees, for the model.
    Vec2 spine() const { return m_spine; }
    Animator* animator() const { return m_animator.get(); }

    virtual void UpdateAnimator();
    virtual void UpdateBody();
    virtual void UpdateSpine();

  protected:
    // Puts the body back at its place under the player and turns it to the body yaw, so
    // what a game variant shifts it by lasts one frame.
    virtual void UpdatePosition();
    // Runs when "VerticalMove" first drops below FastFallThreshold in a fall.
    virtual void OnFastFall() {}
    FPPlayerEventHandler* fpPlayer() const { return dynamic_cast<FPPlayerEventHandler*>(m_Player.get()); }
    Vec2 viewAngles() const;
    bool firstPerson() const;

    // The parameters above, found once on the animator rather than by name every frame.
    struct LocomotionParameters {
        NamedParameter forward{"Forward"}, strafe{"Strafe"}, turn{"Turn"}, pitch{"Pitch"},
            verticalMove{"VerticalMove"}, speed{"Speed"}, isGrounded{"IsGrounded"}, isMoving{"IsMoving"},
            isRunning{"IsRunning"}, isCrouching{"IsCrouching"}, isJumping{"IsJumping"}, isDead{"IsDead"},
            isFirstPerson{"IsFirstPerson"};
    };
    LocomotionParameters m_locomotion;
    Handle<Animator> m_animator;
    Handle<FPMotor> m_motor;
    Handle<FPCamera> m_camera;
    float m_bodyYaw = 0;
    float m_lastViewYaw = 0;
    bool m_adjusting = false;
    Vec2 m_spine{0.f};
    bool m_yawInitialised = false;
    bool m_turnInitialised = false;
    bool m_fastFall = false;
    Vec3 m_restPosition{0.f};
};

}  // namespace eng
