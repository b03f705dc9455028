#pragma once

// The finish: whatever enters it ends the run through the level manager, outside networked
// play (where the networked game ends it).

#include "platform/scene/component.hpp"

class EndTrigger : public eng::Component {
  public:
    void onTriggerEnter(eng::Collider& other) override;
};
