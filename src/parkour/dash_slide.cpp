// Dash charges and the ground slide: build-up, the locked body direction and view limit, and
// the landing cool-down that gates the base controller's slide.

#include "parkour/fp_parkour.hpp"

using namespace eng;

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

void ac_FPParkour::UpdateDash() {
    if (m_CurrentDash < DashCount) {
        if (m_DashTimer >= DashRecoverSpeed) {
            m_CurrentDash += 1;
            m_DashTimer = 0;
        } else {
            m_DashTimer += time().deltaTime();
        }
    }
    // The count was lowered at run time.
    if (m_CurrentDash > DashCount) {
        m_CurrentDash = DashCount;
        m_DashTimer = 0;
    }
}

void ac_FPParkour::UpdateGroundSliding() {
    auto& h = *m_PlayerHandler;
    const float v = speed();
    if (!h.GroundSlide.active() && v > MinSpeedToBuildup)
        m_GroundSlideBuildup += time().deltaTime();
    else
        m_GroundSlideBuildup = 0;

    if (!h.GroundSlide.active()) return;
    // The body keeps the slide's direction; the view may turn 120 degrees either way. The camera
    // turns the body with the view whenever it is set, so the window goes first.
    if (FPCamera* cam = m_Camera.get()) limitYawAbout(*cam, m_CachedRotation.y, 120.f);
    transform().setRotation(lookRotation(m_GroundSlideLookDirection, axis::up));
    if (v < GroundSlideSpeedMinimum) h.GroundSlide.stop();
}

// A slide needs a whole second on the ground since the last landing.
void ac_FPParkour::landingCoolDown() {
    if (!onGround()) {
        canSlide = false;
        grounded = false;
        if (m_CoolDownRoutine) {
            stopRoutine(m_CoolDownRoutine);
            m_CoolDownRoutine = {};
        }
    }
    if (onGround() && !grounded) {
        m_CoolDownRoutine = startRoutine(CoolDownAfterJump());
        grounded = true;
    }
}

Routine ac_FPParkour::CoolDownAfterJump() {
    co_await seconds(1);
    canSlide = true;
}
