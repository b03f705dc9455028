#pragma once

// Sizes a look pad's touch area to its picture: the area takes the picture's size and starts
// at the pad's own origin, reaching to the right (so a pad on the screen's edge grows inwards).

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class LookpadScale : public eng::Component {
  public:
    eng::Ref<eng::GameObject> looksprite;

    void fields(eng::Fields& f) override;
    void start() override;
};
