#pragma once

#include <string>

#include "platform/framework/event_handler.hpp"

// The parkour player's vocabulary: the first-person events plus the seven moves, the climb
// message and the texture of the wall being run on.
class ac_FPParkourEventHandler : public eng::FPPlayerEventHandler {
  public:
    ac_FPParkourEventHandler();

    eng::Activity WallJump{"WallJump"};
    eng::Activity WallRun{"WallRun"};
    eng::Activity WallHang{"WallHang"};
    eng::Activity LedgeGrab{"LedgeGrab"};
    eng::Activity GroundSlide{"GroundSlide"};
    eng::Activity Dash{"Dash"};
    eng::Activity DoubleJump{"DoubleJump"};

    // Sent as a climb onto a ledge begins.
    eng::Message<> ClimbingLedge{"ClimbingLedge"};
    // Name of the texture of the wall being run on; "" when there is none.
    eng::Value<std::string> WallTexture{"WallTexture"};

    void fields(eng::Fields& f) override;
};
