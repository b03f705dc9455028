// The base controller's input: keyboard-style bindings. A tap of "Run" dashes, "Crouch" held
// slides, "Zoom" toggles the wall hang, and "Jump" grabs a ledge or jumps off a wall.

#include "parkour/fp_parkour.hpp"
#include "platform/input/input.hpp"

using namespace eng;

void ac_FPParkour::InputJump() {
    auto& h = *m_PlayerHandler;
    Input& in = input();
    if (in.getButtonDown("Jump")) {
        // A ledge in reach wins over the wall.
        h.LedgeGrab.tryStart();
        h.WallJump.tryStart();
    } else if (in.getButtonUp("Jump")) {
        h.WallJump.tryStop();
    }
}

void ac_FPParkour::InputDash() {
    auto& h = *m_PlayerHandler;
    Input& in = input();
    if (in.getButton("Run")) {
        m_DashInputTimer += time().deltaTime();
        return;
    }
    if (in.getButtonUp("Run") && m_DashInputTimer <= DashSensitivtiy)
        h.Dash.tryStart();
    else
        h.Dash.tryStop();
    m_DashInputTimer = 0;
}

void ac_FPParkour::InputGroundSlide() {
    auto& h = *m_PlayerHandler;
    landingCoolDown();
    if (!input().getButton("Crouch")) {
        h.GroundSlide.stop();
    } else {
        h.GroundSlide.tryStart();
        h.WallHang.tryStop();
    }
}

void ac_FPParkour::InputWallHang() {
    auto& h = *m_PlayerHandler;
    if (!input().getButtonDown("Zoom")) return;
    if (m_IsWallHanging)
        h.WallHang.tryStop();
    else
        h.WallHang.tryStart();
}
