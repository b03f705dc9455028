#pragma once

// On a next-level button: hides it while the scene list has nothing after this level, so the
// last level built so far offers no button that leads nowhere.

#include "platform/scene/component.hpp"

class NextLevelButton : public eng::Component {
  public:
    void lateUpdate() override;
};
