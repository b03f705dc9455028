/*
 * Gives a jump in the air from a counted supply. Both the armed flag and the count must allow it:
 * onStop restores only the flag, while rearm restores both.
 */
#include "parkour/double_jump.hpp"

using namespace eng;

void DoubleJumpTuning::tuningFields(Fields& f) {
    f("DoubleJumpForwardForce", DoubleJumpForwardForce);
    f("DoubleJumpForce", DoubleJumpForce);
    f("DoubleJumpCount", DoubleJumpCount);
}

void DoubleJumpMove::reset() {
    m_currentDoubleJump = m_tuning.DoubleJumpCount;
}

bool DoubleJumpMove::canStart() const {
    if (!m_MotorDoubleJumpDone || !m_DoubleJumpAble) return false;
    if (m_currentDoubleJump < 1) return false;
    if (m_parts.onGround()) return false;
    // The ordinary jump must have finished first.
    return m_parts.events().MotorJumpDone.get();
}

void DoubleJumpMove::onStart() {
    auto& h = m_parts.events();
    FPMotor& motor = m_parts.motor();
    // With a count of 1 this leaves 0, so the flag set again by onStop does not permit another
    // jump before rearm.
    m_MotorDoubleJumpDone = m_DoubleJumpAble = false;
    m_currentDoubleJump -= 1;
    motor.stopSoftForce();
    const Vec3 t = h.MotorThrottle.get();
    // Replaces the accumulated fall speed, so a long fall does not eat the jump: gravity -9.81
    // with modifier 1 gives -0.01962.
    h.FallSpeed.set(m_parts.gravityY() * (motor.gravityModifier() * 0.002f));
    h.MotorThrottle.set(Vec3(t.x, perTimeScale(m_tuning.DoubleJumpForce, m_parts.timeScale()), t.z));
    const Vec2 move = h.InputMoveVector.get();
    motor.addForce(m_parts.transform().transformDirection(Vec3(move.x, 0.f, move.y)) *
                   m_tuning.DoubleJumpForwardForce);
    m_parts.note("doublejump", {{"left", std::int64_t(m_currentDoubleJump)}});
}

void DoubleJumpMove::onStop() {
    m_DoubleJumpAble = m_MotorDoubleJumpDone = true;
}

void DoubleJumpMove::rearm() {
    m_DoubleJumpAble = true;
    m_currentDoubleJump = m_tuning.DoubleJumpCount;
}

void DoubleJumpMove::disarm() {
    m_DoubleJumpAble = false;
}
