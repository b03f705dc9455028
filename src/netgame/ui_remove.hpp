#pragma once

// Lifts its object out of its parent to the scene root when it starts, where it stays in the
// same place on screen and in the world: what it holds no longer follows or goes with the
// object it was made under.

#include "platform/scene/component.hpp"

class UIRemove : public eng::Component {
  public:
    void start() override { gameObject().transform().setParent(nullptr, true); }
};
