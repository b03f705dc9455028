#pragma once

// A floor button: stepping on it starts its platform, and while something stays on it the
// visible button sinks toward its pressed position (it never comes back by itself).

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class MovePlatform;

class ButtonTrigger : public eng::Component {
  public:
    eng::Ref<MovePlatform> platform;
    eng::Ref<eng::GameObject> button;
    float speed = 1.f;        // interpolation factor per physics step
    eng::Vec3 startPos{0.f};  // not used
    eng::Vec3 endPos{0.f};    // pressed position of `button`, world

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
};
