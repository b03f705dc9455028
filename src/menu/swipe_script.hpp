#pragma once

// Turns a quick horizontal swipe over the menu into a carousel move: a swipe to the left
// brings the next box on the right into the centre, a swipe to the right the one on the left.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class MenuLogic;

class SwipeScript : public eng::Component {
  public:
    eng::Ref<MenuLogic> logic;
    float minSwipeDist = 50.f;  // reference pixels a swipe must cover
    float maxSwipeTime = 0.5f;  // seconds a swipe may take

    void fields(eng::Fields& f) override;
    void update() override;

  private:
    bool m_swiping = false;
    double m_startTime = 0.0;
    eng::Vec2 m_startPos{0.f};
};
