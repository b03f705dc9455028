#pragma once

// The options screen's gamepad toggle: on stores the gamepad scheme, off the fixed joystick;
// the next level applies it.

#include "platform/scene/component.hpp"

class GamepadMenu : public eng::Component {
  public:
    void methods(eng::Methods& m) override;
    void TurnOnGamepad(bool on);
};
