/*
 * Turns look input into pitch and yaw and writes them, with roll and bob, to the transforms.
 * update adds the input, clamps and applies; fixedUpdate moves the roll spring and the bob on, and
 * their results show at the next applyTransforms. The bound Rotation value reads and writes the
 * same angles, while a HeadImpact message only kicks the roll speed.
 */
#include "platform/framework/camera.hpp"

#include <cmath>

#include "platform/core/time.hpp"
#include "platform/framework/motor.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void FPCamera::fields(Fields& f) {
    FPComponent::fields(f);
    f("MouseSensitivity", MouseSensitivity);
    f("PitchLimit", PitchLimit);
    f("YawLimit", YawLimit);
    f("PositionOffset", PositionOffset);
    f("ThirdPersonOffset", ThirdPersonOffset);
    f("RollSpringStiffness", RollSpringStiffness);
    f("RollSpringDamping", RollSpringDamping);
    f("BobStepLength", BobStepLength);
    f("BobAmplitude", BobAmplitude);
    f("BobRequireGroundContact", BobRequireGroundContact);
    f("HeadImpactRollFactor", HeadImpactRollFactor);
}

void FPCamera::awake() {
    FPComponent::awake();
    m_motor.reset(gameObject().getComponentInParent<FPMotor>());
    // Start from the way the player object faces in the scene.
    const Transform& body = transform().parent() ? transform().root() : transform();
    m_yaw = deltaAngle(0.f, body.eulerAngles().y);
    m_initialYaw = m_yaw;
}

void FPCamera::bindEvents(EventBinder& b) {
    b.onMessage("HeadImpact", &FPCamera::OnMessage_HeadImpact);
    b.value("Rotation", &FPCamera::OnValue_Rotation, &FPCamera::OnValue_SetRotation);
    b.value("IsFirstPerson", &FPCamera::OnValue_IsFirstPerson, &FPCamera::OnValue_SetIsFirstPerson);
}

void FPCamera::update() {
    if (auto* h = dynamic_cast<FPPlayerEventHandler*>(m_Player.get())) {
        const Vec2 look = h->InputRawLook.get();
        m_yaw += look.x * MouseSensitivity.x;
        m_pitch -= look.y * MouseSensitivity.y;
    }
    clampAngles();
    applyTransforms();
}

void FPCamera::fixedUpdate() {
    updateRoll();
    updateBob(time().fixedDeltaTime());
}

void FPCamera::clampAngles() {
    // Wrapped before clamping: a pitch of 350 becomes -10 and passes, where a bare clamp would
    // give the upper limit.
    m_pitch = clamp(deltaAngle(0.f, m_pitch), PitchLimit.x, PitchLimit.y);
    if (YawLimit.y - YawLimit.x < 360.f) {
        // Measured as a turn from the initial yaw, so limits work across 180: from 170 with limits
        // of -30..30, a yaw of -170 is 20 away and is kept.
        const float rel = clamp(deltaAngle(m_initialYaw, m_yaw), YawLimit.x, YawLimit.y);
        m_yaw = m_initialYaw + rel;
    }
    // Keep the yaw in -180..180 so it cannot lose precision over a long session.
    m_yaw = deltaAngle(0.f, m_yaw);
}

void FPCamera::applyTransforms() {
    Transform& t = transform();
    Vec3 offset = PositionOffset + Vec3(0.f, m_bobOffset * BobAmount, 0.f);
    if (t.parent()) {
        // The root takes the yaw, so the camera's local rotation must leave it out or it would
        // count twice.
        t.root().setRotation(euler(0.f, m_yaw, 0.f));
        const Quat local = euler(m_pitch, 0.f, m_roll);
        if (!m_firstPerson) offset += local * ThirdPersonOffset;
        t.setLocalRotation(local);
        t.setLocalPosition(offset);
    } else {
        t.setRotation(euler(m_pitch, m_yaw, m_roll));
    }
}

Vec3 FPCamera::forward() const {
    return euler(m_pitch, m_yaw, 0.f) * axis::forward;
}

void FPCamera::setRotation(Vec2 a, bool stopSprings, bool resetInitial) {
    m_pitch = deltaAngle(0.f, a.x);
    m_yaw = deltaAngle(0.f, a.y);
    if (stopSprings) {
        m_roll = 0;
        m_rollVelocity = 0;
    }
    // Set before clampAngles, so the limits are already centred on the new yaw.
    if (resetInitial) m_initialYaw = m_yaw;
    clampAngles();
    applyTransforms();
}

void FPCamera::OnValue_SetRotation(Vec2 a) {
    m_pitch = deltaAngle(0.f, a.x);
    m_yaw = deltaAngle(0.f, a.y);
    clampAngles();
    applyTransforms();
}

void FPCamera::updateRoll() {
    // No time step enters here, so the spring's feel depends on the fixed step rate. At the
    // default settings, a roll speed of 30 from level gives 22.5 degrees after one step and about
    // 38 after two.
    m_rollVelocity -= m_roll * RollSpringStiffness;
    m_rollVelocity *= 1.f - clamp01(RollSpringDamping);
    m_roll += m_rollVelocity;
}

// The phase follows the distance walked, so footfalls keep pace with the speed.
void FPCamera::updateBob(float dt) {
    FPMotor* motor = m_motor.get();
    if (!motor) return;
    const bool contact = motor->grounded() || !BobRequireGroundContact;
    Vec3 v = motor->velocity();
    v.y = 0;
    const float speed = contact ? magnitude(v) : 0.f;
    // The phase is left as it is, so the next walk picks up the stride where it stopped.
    if (speed < 0.1f || BobStepLength <= 0.f) {
        // Settle back to the rest height.
        m_bobOffset *= 0.8f;
        return;
    }
    const float before = m_bobPhase;
    // At 4.5 m/s, a 0.02 s step and a step length of 1.8, the phase grows by pi/20, a footfall
    // every 20 steps.
    m_bobPhase += speed * dt / BobStepLength * kPi;
    if (std::floor(m_bobPhase / kPi) != std::floor(before / kPi))
        BobStepCallback.each([](const std::function<void()>& f) {
            f();
            return true;
        });
    // Dropping whole turns of 2 pi leaves the sine as it was. It comes after the footfall test,
    // which would otherwise take the jump for a step.
    if (m_bobPhase > 1000.f * kPi) m_bobPhase = std::fmod(m_bobPhase, 2.f * kPi);
    m_bobOffset = -std::fabs(std::sin(m_bobPhase)) * BobAmplitude;
}

void FPCamera::OnMessage_HeadImpact(float impact) {
    // The amount scales the kick as it arrives, so changing it does not alter a roll already under
    // way.
    m_rollVelocity += impact * HeadImpactRollFactor * ShakeAmount;
}

}  // namespace eng
