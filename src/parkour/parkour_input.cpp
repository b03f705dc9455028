// The base controller's input: keyboard-style bindings. A tap of "Run" dashes, "Crouch" held
// slides, "Zoom" toggles the wall hang, and "Jump" grabs a ledge or jumps off a wall.

#include "parkour/fp_parkour.hpp"
#include "platform/input/input.hpp"

using namespace eng;

void ac_FPParkour::InputJump() {
    auto& h = m_Parts.events();
    Input& in = m_Parts.input();
    if (in.getButtonDown("Jump")) {
        // A ledge in reach wins over the wall.
        h.LedgeGrab.tryStart();
        h.WallJump.tryStart();
    } else if (in.getButtonUp("Jump")) {
        h.WallJump.tryStop();
    }
}

void ac_FPParkour::InputDash() {
    Input& in = m_Parts.input();
    m_Dash.readRunButton(in.getButton("Run"), in.getButtonUp("Run"));
}

void ac_FPParkour::InputGroundSlide() {
    auto& h = m_Parts.events();
    m_GroundSlide.landingCoolDown();
    if (!m_Parts.input().getButton("Crouch")) {
        h.GroundSlide.stop();
    } else {
        h.GroundSlide.tryStart();
        h.WallHang.tryStop();
    }
}

void ac_FPParkour::InputWallHang() {
    auto& h = m_Parts.events();
    if (!m_Parts.input().getButtonDown("Zoom")) return;
    if (m_WallHang.m_IsWallHanging)
        h.WallHang.tryStop();
    else
        h.WallHang.tryStart();
}
