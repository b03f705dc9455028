#include "parkour/fp_parkour_mobile.hpp"

#include "platform/input/input.hpp"

using namespace eng;

bool ac_FPParkourMobile::CanStart_GroundSlide() {
    if (!m_GroundSlide.cooledDown()) return false;
    if (!m_Parts.onGround()) return false;
    return m_Parts.events().Run.active();
}

// Holding the button keeps trying all three, so a wall jump fires the moment a wall is armed.
void ac_FPParkourMobile::InputJump() {
    auto& h = m_Parts.events();
    if (m_Parts.input().getButtonAny("Jump")) {
        h.LedgeGrab.tryStart();
        h.WallJump.tryStart();
        h.DoubleJump.tryStart();
    } else {
        h.WallJump.tryStop();
        h.DoubleJump.tryStop();
    }
}

void ac_FPParkourMobile::InputDash() {
    auto& h = m_Parts.events();
    if (m_Parts.input().getButtonAny("Fun"))
        h.Dash.tryStart();
    else
        h.Dash.tryStop();
}

// The crouch button also dashes when a dash is allowed.
void ac_FPParkourMobile::InputGroundSlide() {
    auto& h = m_Parts.events();
    if (m_Parts.input().getButtonAny("Crouch")) {
        h.GroundSlide.tryStart();
        h.WallHang.tryStop();
        h.Dash.tryStart();
    } else {
        h.GroundSlide.setActive(false);
        h.Dash.tryStop();
    }
}
