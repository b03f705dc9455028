#pragma once

// The way into the hidden bonus area: whatever enters is moved to `marioLevel`.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class TeleportToMario : public eng::Component {
  public:
    eng::Ref<eng::GameObject> marioLevel;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
