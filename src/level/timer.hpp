#pragma once

// Back to the main menu straight away: no loading screen, and a paused game stays paused.

#include "platform/scene/component.hpp"

class Timer : public eng::Component {
  public:
    void methods(eng::Methods& m) override;
    void Open();
};
