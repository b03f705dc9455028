#pragma once

#include <functional>

#include "platform/framework/fp_component.hpp"

namespace eng {

class FPMotor;

// The first-person camera, on a child of the player. Its view angles are the player's
// `Rotation` value (x pitch, y yaw; positive pitch looks down); the player object turns with
// the yaw, the camera object carries pitch and roll. It also bobs while walking, calling the
// bob-step callbacks at each footfall, rolls on a spring and shakes on `HeadImpact`.
class FPCamera : public FPComponent {
  public:
    // Degrees of turn per unit of look input ("Mouse X", "Mouse Y"; a mouse gives 0.1 a pixel).
    Vec2 MouseSensitivity{5.f, 5.f};
    // Lowest and highest pitch, degrees (negative looks up).
    Vec2 PitchLimit{-85.f, 85.f};
    // Yaw range around the initial yaw, degrees; a range of 360 or more does not limit.
    Vec2 YawLimit{-360.f, 360.f};
    // Eye position relative to the player object, metres (lowered by the "Crouch" preset).
    Vec3 PositionOffset{0.f, 1.7f, 0.f};
    // Where the camera sits in third person, relative to the eye and turned with the view.
    Vec3 ThirdPersonOffset{0.f, 0.4f, -3.f};
    // Roll spring: pull back toward level per step, and share of roll speed lost per step.
    // Stiffer springs snap back; less damping wobbles.
    float RollSpringStiffness = 0.08f;
    float RollSpringDamping = 0.25f;
    // Head bob: metres walked per footfall and the dip of each footfall, metres.
    float BobStepLength = 1.8f;
    float BobAmplitude = 0.04f;
    // Bob (and its footfall callbacks) only with the feet on the ground; a wall run's
    // preset turns this off so its footsteps keep coming.
    bool BobRequireGroundContact = true;
    // Roll kick, degrees a step, per unit of HeadImpact.
    float HeadImpactRollFactor = 30.f;

    // Comfort: how much of each camera motion is shown, 0 (none at all) to 1 (as tuned).
    // Roll of wall runs and strafing (every roll force), the head bob's dip (its footfalls
    // still call back, so footsteps go on) and the roll kick of a head impact.
    float RollAmount = 1.f;
    float BobAmount = 1.f;
    float ShakeAmount = 1.f;
    // Called at each footfall of the head bob.
    HandlerList<std::function<void()>> BobStepCallback;

    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void fields(Fields& f) override;
    void bindEvents(EventBinder& b) override;

    // An impulse on the roll spring, degrees a step (positive rolls +x toward +y).
    void addRollForce(float force) { m_rollVelocity += force * RollAmount; }
    // Sets pitch and yaw (any range, e.g. 0..360 read from a transform); optionally stops the
    // roll spring and makes this the yaw the yaw limits are measured from.
    void setRotation(Vec2 angles, bool stopSprings = false, bool resetInitial = false);
    Vec2 angles() const { return {m_pitch, m_yaw}; }
    float roll() const { return m_roll; }
    float initialYaw() const { return m_initialYaw; }
    bool firstPerson() const { return m_firstPerson; }
    void setFirstPerson(bool on) { m_firstPerson = on; }
    // The view direction.
    Vec3 forward() const;
    // Applies the angles, bob and person mode to the transforms now.
    void applyTransforms();

    virtual void OnMessage_HeadImpact(float impact);
    Vec2 OnValue_Rotation() const { return angles(); }
    void OnValue_SetRotation(Vec2 a);
    bool OnValue_IsFirstPerson() const { return m_firstPerson; }
    void OnValue_SetIsFirstPerson(bool on) { m_firstPerson = on; }

  protected:
    void clampAngles();
    void updateRoll();
    void updateBob(float dt);

    Handle<FPMotor> m_motor;
    float m_pitch = 0, m_yaw = 0, m_roll = 0, m_rollVelocity = 0;
    float m_initialYaw = 0;
    float m_bobPhase = 0;  // radians; a footfall every pi
    float m_bobOffset = 0;
    bool m_firstPerson = true;
};

}  // namespace eng
