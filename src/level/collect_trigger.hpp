#pragma once

// A collectible: the player touching it counts it, its burst is let loose (it outlives the
// collectible) and the collectible goes.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class CollectTrigger : public eng::Component {
  public:
    eng::Ref<eng::GameObject> particles;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
