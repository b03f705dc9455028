#pragma once

// A platform that moves to `endPos` (in its parent's space), closing `speed` of the remaining
// distance a second: one step a frame, fast at first and settling softly, so a player sees it
// come. Whoever stands on it rides along (the character controller follows the ground it stands
// on). A platform left disabled in the scene stays where it is until its button calls.

#include "platform/scene/component.hpp"
#include "platform/scene/routine.hpp"

class MovePlatform : public eng::Component {
  public:
    eng::Vec3 startPos{0.f};  // not used
    eng::Vec3 endPos{0.f};
    float speed = 1.f;    // approach factor per second
    bool opened = false;  // not used
    bool move = false;    // a move is wanted

    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void OpenClosePlatform();

  private:
    eng::Routine moveRoutine();
    eng::RoutineId m_moving;
};
