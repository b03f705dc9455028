/*
 * Drives the parkour player's body from one of two sources. On a local player the framework's body
 * animator does the usual work and the parkour controller's moves are added to it; once
 * followRemote has stored a state, the three Update overrides take everything from that state and
 * skip the framework's versions. The late step runs the framework first, then the ledge placement,
 * then clears the one-shot triggers that the jump events set. A ledge grab also swaps the
 * feet-turning angle between its start and stop events.
 */
#include "player/parkour_body_animator.hpp"

#include <algorithm>
#include <cmath>

#include "parkour/fp_parkour.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/motor.hpp"
#include "platform/scene/game_object.hpp"

void ac_FPParkourBodyAnimator::fields(eng::Fields& f) {
    BodyAnimator::fields(f);
    f("LedgeGrabOffsetPosition", LedgeGrabOffsetPosition);
    f("m_climbLedgeFeetAdjustAngle", m_climbLedgeFeetAdjustAngle);
}

// The search starts at the root because the controller, motor and parkour component may sit
// elsewhere in the player's hierarchy than this body. Without a parkour component the body still
// runs on the framework's parameters alone.
void ac_FPParkourBodyAnimator::awake() {
    BodyAnimator::awake();
    eng::GameObject& root = transform().root().gameObject();
    charactercontroller.reset(root.getComponentInChildren<eng::CharacterController>(true));
    m_Controller.reset(root.getComponentInChildren<eng::FPMotor>(true));
    m_Parkour.reset(root.getComponentInChildren<ac_FPParkour>(true));
}

void ac_FPParkourBodyAnimator::start() {
    // Saved here as well as at each grab, so a stop that comes before any start restores the usual
    // angle and not the field's initial 0.
    m_originalFeetAdjustAngle = FeetAdjustAngle;
}

void ac_FPParkourBodyAnimator::bindEvents(eng::EventBinder& b) {
    b.onStart("LedgeGrab", &ac_FPParkourBodyAnimator::OnStart_LedgeGrab);
    b.onStop("LedgeGrab", &ac_FPParkourBodyAnimator::OnStop_LedgeGrab);
    b.onStart("WallJump", &ac_FPParkourBodyAnimator::OnStart_WallJump);
    b.onStart("DoubleJump", &ac_FPParkourBodyAnimator::OnStart_DoubleJump);
}

void ac_FPParkourBodyAnimator::lateUpdate() {
    BodyAnimator::lateUpdate();
    // After the framework's step, so during a grab the ledge placement has the last word on the
    // transform.
    UpdateLedgeGrabPosition();
    // A kick or tuck the body could not take this frame (it was dead, say) is not kept for
    // some later frame it would no longer fit.
    if (eng::Animator* a = animator()) {
        m_parkourParameters.wallJumpKick.resetTrigger(*a);
        m_parkourParameters.doubleJumpTuck.resetTrigger(*a);
    }
}

void ac_FPParkourBodyAnimator::followRemote(const RemoteMoveState& state) {
    // Nothing in this class clears the state again: from the first call on, the body stays remote,
    // and later calls only replace what it shows.
    m_remote = state;
}

void ac_FPParkourBodyAnimator::UpdateAnimator() {
    if (m_remote) {
        remoteAnimator(*m_remote);
        return;
    }
    BodyAnimator::UpdateAnimator();
    eng::Animator* a = animator();
    const ac_FPParkour* p = m_Parkour.get();
    if (!a || !p) return;
    ParkourParameters& n = m_parkourParameters;
    // Several moves feed a "Start..." and an "Is..." parameter with the same value, so both stay
    // true for as long as the move lasts.
    n.startLedgeGrab.setBool(*a, p->IsLedgeGrabbing());
    n.isLedgeGrabbing.setBool(*a, p->IsLedgeGrabbing());
    n.isLedgeHanging.setBool(*a, p->IsHanging());
    n.hanging.setBool(*a, p->IsHanging());
    n.parkourHeight.setFloat(*a, p->DistancePlayerToTop);
    n.wallRunning.setBool(*a, p->IsWallRunning());
    n.startDash.setBool(*a, p->Dashing());
    n.isDashing.setBool(*a, p->Dashing());
    n.startGroundSlide.setBool(*a, p->GroundSliding());
    n.isGroundSliding.setBool(*a, p->GroundSliding());
    n.startWallHang.setBool(*a, p->IsWallHanging());
    n.isWallHanging.setBool(*a, p->IsWallHanging());
    n.wallAngle.setFloat(*a, p->WallAngle());
}

void ac_FPParkourBodyAnimator::remoteAnimator(const RemoteMoveState& r) {
    eng::Animator* a = animator();
    if (!a) return;
    constexpr float kRunSpeed = 12.f;
    // The world velocity is turned into the body's own frame: moving at 5 straight where the body
    // faces gives Forward 5 and Strafe 0.
    const eng::Vec3 local = eng::inverse(eng::euler(0.f, m_bodyYaw, 0.f)) * r.velocity;
    eng::Vec3 flat = r.velocity;
    flat.y = 0;
    const float speed = eng::magnitude(flat);
    const float dt = time().deltaTime();
    a->setFloat("Forward", local.z);
    a->setFloat("Strafe", local.x);
    // Degrees per second: a yaw going from 10 to 16 in 0.02 s gives 300. A frame of no length
    // gives 0 instead of dividing by it.
    a->setFloat("Turn", dt > 0 ? eng::deltaAngle(m_lastViewYaw, r.bodyYaw) / dt : 0.f);
    a->setFloat("Pitch", r.spine.y);
    // Rising at 6 gives 0.5; falling at 20 is clamped to -1.
    a->setFloat("VerticalMove", eng::clamp(r.velocity.y / kRunSpeed, -1.f, 1.f));
    a->setFloat("Speed", speed);
    a->setBool("IsGrounded", r.has(RemoteMoveState::Grounded));
    // The speed leaves out the vertical part, so a straight fall does not count as moving.
    a->setBool("IsMoving", speed > 0.5f);
    a->setBool("IsRunning", r.has(RemoteMoveState::Running));
    a->setBool("IsCrouching", r.has(RemoteMoveState::Crouching));
    a->setBool("IsJumping", r.has(RemoteMoveState::Jumping));
    a->setBool("IsDead", r.has(RemoteMoveState::Dead));
    // HumanoidBody folds the neck away when this is true; a remote copy must keep its head.
    a->setBool("IsFirstPerson", false);
    // Only after Turn is computed; stored earlier, the difference would be 0 every frame.
    m_lastViewYaw = r.bodyYaw;
    const bool grab = r.has(RemoteMoveState::LedgeGrabbing), hang = r.has(RemoteMoveState::Hanging);
    a->setBool("StartLedgeGrab", grab);
    a->setBool("IsLedgeGrabbing", grab);
    a->setBool("IsLedgeHanging", hang);
    a->setBool("Hanging", hang);
    a->setFloat("ParkourHeight", r.parkourHeight);
    a->setBool("WallRunning", r.has(RemoteMoveState::WallRunning));
    a->setBool("StartDash", r.has(RemoteMoveState::Dashing));
    a->setBool("IsDashing", r.has(RemoteMoveState::Dashing));
    a->setBool("StartGroundSlide", r.has(RemoteMoveState::GroundSliding));
    a->setBool("IsGroundSliding", r.has(RemoteMoveState::GroundSliding));
    a->setBool("StartWallHang", r.has(RemoteMoveState::WallHanging));
    a->setBool("IsWallHanging", r.has(RemoteMoveState::WallHanging));
    a->setFloat("WallAngle", r.wallAngle);
}

bool ac_FPParkourBodyAnimator::suspended() const {
    const ac_FPParkour* p = m_Parkour.get();
    return p && (p->IsHanging() || p->IsLedgeGrabbing());
}

// While hanging or grabbing the body keeps the orientation the grab gave it.
void ac_FPParkourBodyAnimator::UpdateBody() {
    if (m_remote) {
        // The owner's body yaw, reached at the feet's turning speed so a late pose never snaps it.
        if (!m_remoteYawSet) {
            m_bodyYaw = m_remote->bodyYaw;
            m_remoteYawSet = true;
        }
        const float diff = eng::deltaAngle(m_bodyYaw, m_remote->bodyYaw);
        // At least 500 degrees a second, even when FeetAdjustSpeed is lower: 10 degrees in a 0.02
        // s frame. From yaw 175 toward -170 the short way is +15, more than one step, so the yaw
        // goes to 185, which the outer deltaAngle wraps to -175.
        const float stepTurn = std::max(FeetAdjustSpeed, 500.f) * time().deltaTime();
        m_bodyYaw =
            eng::deltaAngle(0.f, std::fabs(diff) <= stepTurn ? m_remote->bodyYaw
                                                             : m_bodyYaw + (diff > 0 ? stepTurn : -stepTurn));
        return;
    }
    if (!suspended()) BodyAnimator::UpdateBody();
}

void ac_FPParkourBodyAnimator::UpdateSpine() {
    if (m_remote) {
        m_spine = m_remote->spine;
        return;
    }
    // Skipping the framework's update leaves m_spine at its last value, which holds the twist
    // through the grab or hang.
    if (!suspended()) BodyAnimator::UpdateSpine();
}

void ac_FPParkourBodyAnimator::UpdateLedgeGrabPosition() {
    const ac_FPParkour* p = m_Parkour.get();
    // A remote copy has no running parkour controller to give a wall normal, so it is never placed
    // here.
    if (m_remote || !p || !p->IsLedgeGrabbing()) return;
    eng::Transform& t = transform();
    t.setPosition(t.position() + LedgeGrabOffsetPosition);
    // Facing the wall below the ledge: its normal turned half round about the world's up.
    const eng::Vec3 facing = eng::angleAxis(-180.f, eng::axis::up) * p->WallNormal();
    // A zero normal has no direction to look along; the body then keeps its rotation.
    if (eng::sqrMagnitude(facing) > 1e-8f) t.setRotation(eng::lookRotation(facing, eng::axis::up));
}

void ac_FPParkourBodyAnimator::OnStart_LedgeGrab() {
    // Read anew at each grab, so a change made to the angle since start() is what the stop brings
    // back.
    m_originalFeetAdjustAngle = FeetAdjustAngle;
    FeetAdjustAngle = m_climbLedgeFeetAdjustAngle;
}

void ac_FPParkourBodyAnimator::OnStop_LedgeGrab() {
    FeetAdjustAngle = m_originalFeetAdjustAngle;
}

void ac_FPParkourBodyAnimator::OnStart_WallJump() {
    if (eng::Animator* a = animator()) m_parkourParameters.wallJumpKick.setTrigger(*a);
}

void ac_FPParkourBodyAnimator::OnStart_DoubleJump() {
    if (eng::Animator* a = animator()) m_parkourParameters.doubleJumpTuck.setTrigger(*a);
}
