#pragma once

// A respawn volume: whatever enters it goes back to the level's respawn point, without a
// penalty (the rotation stays as it was).

#include "platform/scene/component.hpp"

class SpawnerTransform : public eng::Component {
  public:
    void onTriggerEnter(eng::Collider& other) override;
};
