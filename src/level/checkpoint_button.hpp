#pragma once

// On the map menu's timed/free-run switch: makes the switch usable for the selected map.

#include "platform/scene/component.hpp"

class CheckpointButton : public eng::Component {
  public:
    void methods(eng::Methods& m) override;
    // `state` (the selected map's index) does not matter: every map may switch.
    void CheckStatus(int state);
};
