#include "platform/framework/body_animator.hpp"

#include <cmath>

#include "platform/core/time.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

namespace {
constexpr float kRunSpeed = 12.f;  // m/s that "VerticalMove" is measured against
}

void BodyAnimator::fields(Fields& f) {
    FPComponent::fields(f);
    f("FeetAdjustAngle", FeetAdjustAngle);
    f("FeetAdjustSpeed", FeetAdjustSpeed);
    f("SpineTwistShare", SpineTwistShare);
    f("FastFallThreshold", FastFallThreshold);
    f("FirstPersonOffset", FirstPersonOffset);
}

void BodyAnimator::awake() {
    FPComponent::awake();
    m_restPosition = transform().localPosition();
    GameObject& root = transform().root().gameObject();
    m_animator.reset(gameObject().getComponentInChildren<Animator>(true));
    if (!m_animator) m_animator.reset(&gameObject().addComponent<Animator>());
    // The parameters are set in this late step; the poses must come after them.
    m_animator->autoUpdate = false;
    m_motor.reset(root.getComponentInChildren<FPMotor>(true));
    m_camera.reset(root.getComponentInChildren<FPCamera>(true));
}

Vec2 BodyAnimator::viewAngles() const {
    if (auto* p = fpPlayer()) return p->Rotation.get();
    return {0.f, transform().root().eulerAngles().y};
}

bool BodyAnimator::firstPerson() const {
    FPPlayerEventHandler* p = fpPlayer();
    return !p || p->IsFirstPerson.get();
}

void BodyAnimator::lateUpdate() {
    UpdateBody();
    UpdateSpine();
    UpdatePosition();
    UpdateAnimator();
    if (Animator* a = m_animator.get()) a->advance(time().deltaTime());
}

// Standing still, the feet stay put until the view has turned past FeetAdjustAngle, then
// step round until the view is within it again; moving, the body turns to face the view.
void BodyAnimator::UpdateBody() {
    const float viewYaw = viewAngles().y;
    if (!m_yawInitialised) {
        m_bodyYaw = viewYaw;
        m_lastViewYaw = viewYaw;
        m_yawInitialised = true;
    }
    const float dt = time().deltaTime();
    const float diff = deltaAngle(m_bodyYaw, viewYaw);
    bool moving = false;
    if (auto* m = m_motor.get()) {
        Vec3 v = m->velocity();
        v.y = 0;
        moving = magnitude(v) > 0.5f;
    }
    if (std::fabs(diff) > FeetAdjustAngle) m_adjusting = true;
    if (moving || m_adjusting) {
        const float stepTurn = FeetAdjustSpeed * dt;
        if (std::fabs(diff) <= stepTurn) {
            m_bodyYaw = viewYaw;
            m_adjusting = false;
        } else {
            m_bodyYaw += diff > 0 ? stepTurn : -stepTurn;
        }
    }
    // Never further than the limit, whatever the speed of the turn.
    const float after = deltaAngle(m_bodyYaw, viewYaw);
    if (std::fabs(after) > FeetAdjustAngle)
        m_bodyYaw = viewYaw - (after > 0 ? FeetAdjustAngle : -FeetAdjustAngle);
    m_bodyYaw = deltaAngle(0.f, m_bodyYaw);
}

void BodyAnimator::UpdateSpine() {
    const Vec2 view = viewAngles();
    m_spine = {deltaAngle(m_bodyYaw, view.y) * SpineTwistShare, view.x};
}

void BodyAnimator::UpdatePosition() {
    const Quat yaw = euler(0.f, m_bodyYaw, 0.f);
    transform().setLocalPosition(m_restPosition);
    if (firstPerson() && sqrMagnitude(FirstPersonOffset) > 0.f)
        transform().setPosition(transform().position() + yaw * FirstPersonOffset);
    transform().setRotation(yaw);
}

void BodyAnimator::UpdateAnimator() {
    Animator* a = m_animator.get();
    if (!a) return;
    FPPlayerEventHandler* p = fpPlayer();
    const Vec2 view = viewAngles();
    const float dt = time().deltaTime();
    // The first frame has no turn to measure (and UpdateBody may be skipped, by a game
    // variant holding the body still, so it cannot be left to seed the last yaw).
    if (!m_turnInitialised) {
        m_lastViewYaw = view.y;
        m_turnInitialised = true;
    }
    Vec3 v = m_motor ? m_motor->velocity() : Vec3(0.f);
    const Vec3 local = inverse(euler(0.f, view.y, 0.f)) * v;
    Vec3 flat = v;
    flat.y = 0;
    const float speed = magnitude(flat);
    LocomotionParameters& n = m_locomotion;
    n.forward.setFloat(*a, local.z);
    n.strafe.setFloat(*a, local.x);
    n.turn.setFloat(*a, dt > 0 ? deltaAngle(m_lastViewYaw, view.y) / dt : 0.f);
    n.pitch.setFloat(*a, view.x);
    const float vertical = clamp(v.y / kRunSpeed, -1.f, 1.f);
    n.verticalMove.setFloat(*a, vertical);
    if (vertical < FastFallThreshold && !m_fastFall) {
        m_fastFall = true;
        OnFastFall();
    } else if (vertical >= FastFallThreshold) {
        m_fastFall = false;
    }
    n.speed.setFloat(*a, speed);
    n.isGrounded.setBool(*a, m_motor ? m_motor->grounded() : true);
    n.isMoving.setBool(*a, speed > 0.5f);
    n.isRunning.setBool(*a, p && p->Run.active());
    n.isCrouching.setBool(*a, p && p->Crouch.active());
    n.isJumping.setBool(*a, p && p->Jump.active());
    n.isDead.setBool(*a, p && p->Dead.active());
    n.isFirstPerson.setBool(*a, firstPerson());
    m_lastViewYaw = view.y;
}

}  // namespace eng
