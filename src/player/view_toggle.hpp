#pragma once

#include <string>

#include "platform/framework/fp_component.hpp"

// Switches the player's camera between first and third person with a key (the in-level menu
// will offer the same later).
class PlayerViewToggle : public eng::FPComponent {
  public:
    std::string key = "V";  // a key name (keys.hpp)

    void fields(eng::Fields& f) override { f("key", key); }
    void update() override;
    void toggle();
};
