#include "player/parkour_body_animator.hpp"

#include "parkour/fp_parkour.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/motor.hpp"
#include "platform/scene/game_object.hpp"

void ac_FPParkourBodyAnimator::fields(eng::Fields& f) {
    BodyAnimator::fields(f);
    f("LedgeGrabOffsetPosition", LedgeGrabOffsetPosition);
    f("m_climbLedgeFeetAdjustAngle", m_climbLedgeFeetAdjustAngle);
}

void ac_FPParkourBodyAnimator::awake() {
    BodyAnimator::awake();
    eng::GameObject& root = transform().root().gameObject();
    charactercontroller.reset(root.getComponentInChildren<eng::CharacterController>(true));
    m_Controller.reset(root.getComponentInChildren<eng::FPMotor>(true));
    m_Parkour.reset(root.getComponentInChildren<ac_FPParkour>(true));
}

void ac_FPParkourBodyAnimator::start() {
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
    UpdateLedgeGrabPosition();
    // A kick or tuck the body could not take this frame (it was dead, say) is not kept for
    // some later frame it would no longer fit.
    if (eng::Animator* a = animator()) {
        a->resetTrigger("WallJumpKick");
        a->resetTrigger("DoubleJumpTuck");
    }
}

void ac_FPParkourBodyAnimator::UpdateAnimator() {
    BodyAnimator::UpdateAnimator();
    eng::Animator* a = animator();
    const ac_FPParkour* p = m_Parkour.get();
    if (!a || !p) return;
    a->setBool("StartLedgeGrab", p->IsLedgeGrabbing());
    a->setBool("IsLedgeGrabbing", p->IsLedgeGrabbing());
    a->setBool("IsLedgeHanging", p->IsHanging());
    a->setBool("Hanging", p->IsHanging());
    a->setFloat("ParkourHeight", p->DistancePlayerToTop);
    a->setBool("WallRunning", p->IsWallRunning());
    a->setBool("StartDash", p->Dashing());
    a->setBool("IsDashing", p->Dashing());
    a->setBool("StartGroundSlide", p->GroundSliding());
    a->setBool("IsGroundSliding", p->GroundSliding());
    a->setBool("StartWallHang", p->IsWallHanging());
    a->setBool("IsWallHanging", p->IsWallHanging());
    a->setFloat("WallAngle", p->WallAngle());
}

bool ac_FPParkourBodyAnimator::suspended() const {
    const ac_FPParkour* p = m_Parkour.get();
    return p && (p->IsHanging() || p->IsLedgeGrabbing());
}

// While hanging or grabbing the body keeps the orientation the grab gave it.
void ac_FPParkourBodyAnimator::UpdateBody() {
    if (!suspended()) BodyAnimator::UpdateBody();
}

void ac_FPParkourBodyAnimator::UpdateSpine() {
    if (!suspended()) BodyAnimator::UpdateSpine();
}

void ac_FPParkourBodyAnimator::UpdateLedgeGrabPosition() {
    const ac_FPParkour* p = m_Parkour.get();
    if (!p || !p->IsLedgeGrabbing()) return;
    eng::Transform& t = transform();
    t.setPosition(t.position() + LedgeGrabOffsetPosition);
    // Facing the wall below the ledge: its normal turned half round about the world's up.
    const eng::Vec3 facing = eng::angleAxis(-180.f, eng::axis::up) * p->WallNormal();
    if (eng::sqrMagnitude(facing) > 1e-8f) t.setRotation(eng::lookRotation(facing, eng::axis::up));
}

void ac_FPParkourBodyAnimator::OnStart_LedgeGrab() {
    m_originalFeetAdjustAngle = FeetAdjustAngle;
    FeetAdjustAngle = m_climbLedgeFeetAdjustAngle;
}

void ac_FPParkourBodyAnimator::OnStop_LedgeGrab() {
    FeetAdjustAngle = m_originalFeetAdjustAngle;
}

void ac_FPParkourBodyAnimator::OnStart_WallJump() {
    if (eng::Animator* a = animator()) a->setTrigger("WallJumpKick");
}

void ac_FPParkourBodyAnimator::OnStart_DoubleJump() {
    if (eng::Animator* a = animator()) a->setTrigger("DoubleJumpTuck");
}
