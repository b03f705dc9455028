/*
 * Runs the dash as charges plus a cooldown: canStart checks both, onStart spends a charge and
 * pushes, onStop starts the cooldown, and recover refills charges independently of it.
 */
#include "parkour/dash.hpp"

#include "platform/input/input.hpp"

using namespace eng;

void DashTuning::tuningFields(Fields& f) {
    f("DashCooldown", DashCooldown);
    f("MotorDashForce", MotorDashForce);
    f("DashCount", DashCount);
    f("DashRecoverSpeed", DashRecoverSpeed);
    f("DashSensitivtiy", DashSensitivtiy);
}

void DashMove::reset() {
    m_CurrentDash = m_tuning.DashCount;
}

bool DashMove::canStart() const {
    if (m_CurrentDash < 1) return false;
    if (!m_MotorDashDone) return false;
    if (m_parts.now() < m_CanDashAgain) return false;
    Input& in = m_parts.input();
    if (in.getAxisRaw("Vertical") == 0.f && in.getAxisRaw("Horizontal") == 0.f) return false;
    return !m_Dashing;
}

void DashMove::onStart() {
    m_Dashing = true;
    m_CurrentDash -= 1;
    m_MotorDashDone = false;
    // Not normalised: a half-pushed stick dashes half as far.
    const Vec2 move = m_parts.events().InputMoveVector.get();
    const Vec3 direction = m_parts.transform().transformDirection(Vec3(move.x, 0.f, move.y));
    // Stick (0, 0.5) with force 0.5 gives a push of 0.25 along the body's forward.
    m_parts.motor().addSoftForce(direction * m_tuning.MotorDashForce, 5);
    m_parts.note("dash", {{"charges", std::int64_t(m_CurrentDash)}});
}

void DashMove::onStop() {
    m_Dashing = false;
    m_MotorDashDone = true;
    // Counted from the dash's end, not its start.
    m_CanDashAgain = m_parts.now() + m_tuning.DashCooldown;
}

void DashMove::recover() {
    if (m_CurrentDash < m_tuning.DashCount) {
        // The timer is tested before it grows, so the charge arrives one step after the time is
        // reached, and several charges return one by one.
        if (m_DashTimer >= m_tuning.DashRecoverSpeed) {
            m_CurrentDash += 1;
            m_DashTimer = 0;
        } else {
            m_DashTimer += m_parts.deltaTime();
        }
    }
    // The count was lowered at run time.
    if (m_CurrentDash > m_tuning.DashCount) {
        m_CurrentDash = m_tuning.DashCount;
        m_DashTimer = 0;
    }
}

void DashMove::readRunButton(bool held, bool released) {
    auto& h = m_parts.events();
    if (held) {
        m_DashInputTimer += m_parts.deltaTime();
        return;
    }
    // At the default 0.25, a 0.2 s press dashes and a 0.3 s one does not. Frames with the button
    // idle also land in the stop branch, which ends a running dash.
    if (released && m_DashInputTimer <= m_tuning.DashSensitivtiy)
        h.Dash.tryStart();
    else
        h.Dash.tryStop();
    m_DashInputTimer = 0;
}
