#pragma once

// A volume under the course. In timed play whatever falls in goes back to the respawn point
// with a 25-second penalty; in free-run and networked play without one; with the penalty
// switched off, the player dies.

#include "platform/scene/component.hpp"

class KillZone : public eng::Component {
  public:
    bool addExtraTime = true;
    bool isFreeRun = false;  // set by the manager in free-run and networked play

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;

  private:
    bool m_warned = false;
};
