#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/framework/fp_component.hpp"
#include "platform/net/streamed_pose.hpp"
#include "platform/net/view_stream.hpp"
#include "platform/physics/character_controller.hpp"

namespace eng {

namespace net {
class NetworkView;
}

// What a move changes of the motor's tuning while it runs (a wall run's lighter gravity and
// its acceleration along the wall, a hang's missing gravity). The tuning fields keep the
// values the scene and the state presets give them; a modifier stands in for its field
// until the move drops it or the motor's states change (a state switch re-applies the presets
// and the moves still running set theirs again at their next step).
struct MotorModifiers {
    std::optional<float> gravity;       // in place of PhysicsGravityModifier
    std::optional<float> acceleration;  // in place of MotorAcceleration
};

// Everything the motor's step reads and writes besides its tuning: enough to replay a run,
// rewind for a server-side check, or ghost a player.
struct MotorState {
    Vec3 position{0.f};
    Vec3 throttle{0.f};           // motor units (metres per 1/60 s): walking push plus jump
    Vec3 externalForce{0.f};      // motor units: pushes, damped every step
    float fallSpeed = 0.f;        // motor units, negative downwards
    std::vector<Vec3> softForce;  // one entry per coming step, the next step first
    Vec2 moveVector{0.f};         // input: x sideways, y forward, length at most 1
    bool grounded = false;
    bool jumpDone = true;
    bool crouched = false;  // the capsule is at its crouching size
    Vec3 velocity{0.f};     // m/s over the last step
    MotorModifiers modifiers;
    bool jumpHeld = false;  // the jump activity runs (its button is held)
    float jumpHold = 0.f;   // motor units: the extra upward push a held jump still gives, fading
};

// The first-person character motor. Velocities are in motor units, metres per 1/60 s, and a
// physics step scales them by Delta = step time x 60, so tuning values mean the same thing at
// any step length. Horizontal terminal speed is 6 x MotorAcceleration / MotorDamping m/s.
class FPMotor : public FPComponent, public net::Observed {
  public:
    // --- walking ---
    // Push per step from full input, in tenths of motor units. Raise to run faster.
    float MotorAcceleration = 0.18f;
    // Share of the throttle lost per step (x Delta). Lower glides further; with acceleration
    // it sets the top speed (0.18 / 0.17 walks at 6.4 m/s).
    float MotorDamping = 0.17f;
    // Walking backwards is slower: factor on acceleration while the input points back.
    float MotorBackwardsSpeed = 0.65f;
    // In the air, acceleration and damping are both scaled by this: the top speed stays, the
    // response is slower, so a running jump keeps its momentum.
    float MotorAirSpeed = 0.35f;

    // --- jumping ---
    // Upward throttle a jump starts with, motor units. 0.18 rises about 1.06 m.
    float MotorJumpForce = 0.18f;
    // Share of the upward throttle lost per step (x Delta). Higher makes a shorter, snappier jump.
    float MotorJumpForceDamping = 0.08f;
    // Extra upward throttle per step while the jump is held (0: jump height does not depend
    // on how long the button is held).
    float MotorJumpForceHold = 0.f;
    // How fast that extra push fades, per step (x Delta).
    float MotorJumpForceHoldDamping = 0.5f;

    // --- physics ---
    // Share of external force lost per step (x Delta). Low values make pushes carry far.
    float PhysicsForceDamping = 0.05f;
    // Gravity factor: fall speed grows by gravity y x this x 0.002 per step (x Delta). 0.2
    // lands a 3 m drop at 0.155 motor units.
    float PhysicsGravityModifier = 0.2f;
    // Capsule height while crouching, as a share of the standing height.
    float PhysicsCrouchHeightModifier = 0.5f;

    // A frozen motor holds the character where it is (a hard landing's pause): no input,
    // gravity or forces move it, and what it was doing resumes when it thaws.
    bool frozen = false;

    // --- network mode (remote copies follow received poses) ---
    // Set at start when the object carries a network view; the view's owner simulates, every
    // other copy follows the pose the owner streams.
    bool isNetwork = false;
    Vec3 TargetPosition{0.f};
    Quat TargerRotation{1, 0, 0, 0};

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void fields(Fields& f) override;
    void bindEvents(EventBinder& b) override;

    // --- operations ---
    // An instantaneous push, motor units.
    void addForce(Vec3 force);
    // A push spread evenly over the next `steps` physics steps (rounded, 1..120).
    void addSoftForce(Vec3 force, float steps);
    // Drops what is left of the soft forces.
    void stopSoftForce();
    // Halts the character: throttle, pushes, pending soft force and fall speed cleared.
    void stop();

    // --- the moves' modifiers (see MotorModifiers) ---
    void setGravityModifier(float gravity) { m_state.modifiers.gravity = gravity; }
    void setAccelerationModifier(float acceleration) { m_state.modifiers.acceleration = acceleration; }
    void clearGravityModifier() { m_state.modifiers.gravity.reset(); }
    void clearAccelerationModifier() { m_state.modifiers.acceleration.reset(); }
    // The values the step uses: the modifier where a move set one, else the tuning field.
    float gravityModifier() const { return m_state.modifiers.gravity.value_or(PhysicsGravityModifier); }
    float acceleration() const { return m_state.modifiers.acceleration.value_or(MotorAcceleration); }

    bool grounded() const { return m_state.grounded; }
    Vec3 velocity() const { return m_state.velocity; }
    Vec3 forward() const;
    CharacterController* controller() const { return m_controller.get(); }

    // One physics step of `dt` seconds: the whole move, in the order of the rules.
    void step(float dt);
    MotorState saveState() const;
    void restoreState(const MotorState& state);
    const MotorState& state() const { return m_state; }

    // Network mode: `controlledLocally` tells whether this copy is the local client's. A
    // copy that is not follows TargetPosition / TargerRotation and does not simulate. The
    // targets start at the current pose, so a copy waits where it is for its first pose.
    void setNetworkView(std::function<bool()> controlledLocally);
    bool isRemoteCopy() const;
    void writeStream(Vec3& position, Quat& rotation) const;
    // False (logged, targets kept) for a pose no owner can have.
    [[nodiscard]] bool readStream(Vec3 position, Quat rotation);
    // Farther than this from the copy, a received pose is reached at once (a respawn).
    float TeleportDistance = 8.f;
    // A remote copy never moves faster than this to close its gap, m/s (twice a sprint).
    float MaxFollowSpeed = 24.f;
    static constexpr float kMaxStreamedDistance = 100000.f;
    // The network view found on this object at start (null in single-player).
    net::NetworkView* motorView() const;
    // The view's state stream: the owner writes its position, then its rotation, in the
    // compact form of net::PoseWriter; the other copies read them into the targets. A short or
    // broken stream keeps the last pose, and so does a copy still waiting for its first full one.
    void onSerializeView(net::ViewStream& stream) override;
    // A component streaming after the motor with news of its own puts the pose the motor held
    // back (the player stands still) in front of it, as readers expect a pose first.
    void writeHeldPose(net::ViewStream& stream) { m_poseWriter.writeHeld(stream); }
    // How a remote copy moved in its last frame: followed its target, went round an edge or a
    // ledge toward it, or was placed there (a wall on the way, or farther than TeleportDistance).
    enum class Follow { Followed, Rounded, PlacedPastWall, PlacedFar };
    Follow lastFollow() const { return m_lastFollow; }

    // --- handlers bound to the player's events ---
    virtual bool CanStart_Jump();
    virtual void OnStart_Jump();
    virtual void OnStop_Jump();
    virtual void OnStart_Crouch();
    virtual bool CanStop_Crouch();
    virtual void OnStop_Crouch();
    virtual void OnStart_Dead();
    virtual void OnMessage_Stop();
    Vec3 OnValue_Velocity() const { return m_state.velocity; }
    void OnValue_SetVelocity(Vec3 v);
    Vec3 OnValue_Position() const;
    void OnValue_SetPosition(Vec3 p);
    Vec3 OnValue_MotorThrottle() const { return m_state.throttle; }
    void OnValue_SetMotorThrottle(Vec3 t) { m_state.throttle = t; }
    float OnValue_FallSpeed() const { return m_state.fallSpeed; }
    void OnValue_SetFallSpeed(float f) { m_state.fallSpeed = f; }
    bool OnValue_MotorJumpDone() const { return m_state.jumpDone; }
    void OnValue_SetMotorJumpDone(bool d) { m_state.jumpDone = d; }
    Vec2 OnValue_InputMoveVector() const { return m_state.moveVector; }
    void OnValue_SetInputMoveVector(Vec2 v);

  protected:
    void updateThrottle(float delta);
    void updateJump(float delta);
    void updateForces(float delta);
    void updateGravity(float delta);
    void updateCrouchSize();
    void moveCharacter(float delta, float dt);
    float gravityY() const;
    // Nothing but players between a copy's chest at `a` and at `b`.
    bool clearForCopy(Vec3 a, Vec3 b) const;
    void onStatesApplied() override;

    Handle<CharacterController> m_controller;
    MotorState m_state;
    float m_standHeight = 2.f;
    Vec3 m_standCenter{0.f, 1.f, 0.f};
    std::function<bool()> m_controlledLocally;
    Handle<net::NetworkView> m_motorView;
    net::PoseWriter m_poseWriter;
    net::PoseReader m_poseReader;
    Follow m_lastFollow = Follow::Followed;
};

}  // namespace eng
