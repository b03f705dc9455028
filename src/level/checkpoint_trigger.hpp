#pragma once

// A checkpoint: whatever enters it moves the level's respawn point to the checkpoint, and the
// checkpoint (with its `toDest`, usually its marker) goes, so each one works once. The last
// one entered wins, in any order.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class CheckpointTrigger : public eng::Component {
  public:
    eng::Ref<eng::GameObject> toDest;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
