#include "parkour/parkour_event_handler.hpp"

ac_FPParkourEventHandler::ac_FPParkourEventHandler() {
    // The base constructor has declared the shared events; each move then gets the state of
    // its name, so its presets hold while it runs.
    for (eng::Activity* a : {&WallJump, &WallRun, &WallHang, &LedgeGrab, &GroundSlide, &Dash, &DoubleJump}) {
        declare(*a);
        bindStateToActivity(*a);
    }
    declare(ClimbingLedge);
    declare(WallTexture);
}

void ac_FPParkourEventHandler::fields(eng::Fields& f) {
    FPPlayerEventHandler::fields(f);
    f("WallJump", WallJump);
    f("WallRun", WallRun);
    f("WallHang", WallHang);
    f("LedgeGrab", LedgeGrab);
    f("GroundSlide", GroundSlide);
    f("Dash", Dash);
    f("DoubleJump", DoubleJump);
}
