#pragma once

#include "parkour/fp_parkour.hpp"

// The touch-screen variant: on-screen buttons are held rather than tapped, so jump, dash and
// slide are tried while their button is down, and this is the variant with the double jump.
// Its slide needs only running on the ground out of cooldown.
class ac_FPParkourMobile : public ac_FPParkour {
  public:
    bool CanStart_GroundSlide() override;
    void InputJump() override;
    void InputDash() override;
    void InputGroundSlide() override;
};
