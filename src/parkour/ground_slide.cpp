#include "parkour/ground_slide.hpp"

#include <algorithm>

#include "platform/input/input.hpp"

using namespace eng;

void GroundSlideTuning::tuningFields(Fields& f) {
    f("MotorGroundSlideForce", MotorGroundSlideForce);
    f("MinBuildUp", MinBuildUp);
    f("MinSpeedToBuildup", MinSpeedToBuildup);
    f("GroundSlideSpeedMinimum", GroundSlideSpeedMinimum);
    f("GroundSlideCooldown", GroundSlideCooldown);
}

namespace {
// The camera keeps its yaw window relative to its initial yaw, within -180..180. A window written
// about a yaw far from the initial one crosses 180 and would snap the view to its far edge, so
// the window is moved onto `yaw` itself: the initial yaw becomes `yaw` and the view is put back.
void limitYawAbout(FPCamera& cam, float yaw, float halfRange) {
    const Vec2 view = cam.angles();
    cam.setRotation(Vec2(view.x, yaw), false, true);
    cam.YawLimit = Vec2(-halfRange, halfRange);
    cam.setRotation(view, false, false);
}
}  // namespace

void GroundSlideMove::reset() {
    m_CanGroundslideAgain = m_parts.now();
}

bool GroundSlideMove::canStart() const {
    if (m_GroundSlideBuildup < m_tuning.MinBuildUp) return false;
    if (!cooledDown()) return false;
    if (m_parts.input().getAxisRaw("Vertical") != 1.f) return false;
    if (!m_parts.onGround()) return false;
    return canSlide;
}

void GroundSlideMove::onStart() {
    auto& h = m_parts.events();
    h.Run.stop();
    m_GroundSliding = true;
    m_GroundSlideLookDirection = m_parts.motor().forward();
    m_parts.m_CachedRotation = h.Rotation.get();
    m_parts.motor().addSoftForce(m_parts.transform().forward() * m_tuning.MotorGroundSlideForce, 10);
    m_parts.note("slide_start", {{"speed", double(m_parts.speed())}});
}

void GroundSlideMove::onStop() {
    auto& h = m_parts.events();
    h.Run.stop();
    m_GroundSliding = false;
    m_parts.motor().clearAccelerationModifier();
    m_CanGroundslideAgain = m_parts.now() + m_tuning.GroundSlideCooldown;
    m_parts.m_CachedRotation = h.Rotation.get();
    m_parts.note("slide_end", {{"speed", double(m_parts.speed())}});
}

void GroundSlideMove::update() {
    auto& h = m_parts.events();
    const float v = m_parts.speed();
    if (!h.GroundSlide.active() && v > m_tuning.MinSpeedToBuildup)
        m_GroundSlideBuildup += m_parts.deltaTime();
    else
        m_GroundSlideBuildup = 0;

    if (!h.GroundSlide.active()) return;
    // The body keeps the slide's direction; the view may turn 120 degrees either way. The camera
    // turns the body with the view whenever it is set, so the window goes first.
    if (FPCamera* cam = m_parts.camera()) limitYawAbout(*cam, m_parts.m_CachedRotation.y, 120.f);
    m_parts.transform().setRotation(lookRotation(m_GroundSlideLookDirection, axis::up));
    if (v < m_tuning.GroundSlideSpeedMinimum) {
        h.GroundSlide.stop();
        return;
    }
    // A slide runs on its momentum: held forward input may steer it but never keep it going,
    // so the push is held below one whose top speed (6 x acceleration / damping) would reach
    // half the end speed, and the slide always runs down to its end.
    FPMotor& motor = m_parts.motor();
    const float cap = 0.5f * m_tuning.GroundSlideSpeedMinimum * motor.MotorDamping / 6.f;
    motor.setAccelerationModifier(std::min(motor.MotorAcceleration, cap));
}

// A slide needs a whole second on the ground since the last landing.
void GroundSlideMove::landingCoolDown() {
    const bool onGround = m_parts.onGround();
    if (!onGround) {
        canSlide = false;
        grounded = false;
        if (m_CoolDownRoutine) {
            m_parts.stopRoutine(m_CoolDownRoutine);
            m_CoolDownRoutine = {};
        }
    }
    if (onGround && !grounded) {
        m_CoolDownRoutine = m_parts.startRoutine(coolDownAfterJump());
        grounded = true;
    }
}

Routine GroundSlideMove::coolDownAfterJump() {
    co_await seconds(1);
    canSlide = true;
}
