#pragma once

// A hint trigger: the player arriving hides one object and shows another (a tip), every time.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class Tutorial : public eng::Component {
  public:
    eng::Ref<eng::GameObject> toDeactive;
    eng::Ref<eng::GameObject> toActive;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
