#pragma once

// Reveals an object after a while: `Timer` seconds of game time (a paused game waits), then
// `Menu` is shown once.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class ActivateMenu : public eng::Component {
  public:
    eng::Ref<eng::GameObject> Menu;
    float Timer = 21.f;
    bool on = true;

    void fields(eng::Fields& f) override;
    void update() override;
};
