/*
 * Follows touches from Began to Ended and passes a swipe on to MenuLogic. The start time and
 * position are shared by all fingers, so a new touch replaces the start of an earlier one, and the
 * first Ended or a Canceled closes the gesture.
 */
#include "menu/swipe_script.hpp"

#include <cmath>

#include "menu/menu_logic.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void SwipeScript::fields(Fields& f) {
    f("logic", logic);
    f("minSwipeDist", minSwipeDist);
    f("maxSwipeTime", maxSwipeTime);
}

void SwipeScript::update() {
    const Input& input = engine().service<Input>();
    // Unscaled time keeps the time limit independent of the game's time scale.
    const double now = engine().time().unscaledTime();
    for (const Touch& touch : input.touches()) {
        switch (touch.phase) {
            case TouchPhase::Began:
                m_swiping = true;
                m_startTime = now;
                m_startPos = touch.position;
                break;
            case TouchPhase::Canceled:
                m_swiping = false;
                break;
            case TouchPhase::Ended: {
                if (!m_swiping) break;
                m_swiping = false;
                const Vec2 d = touch.position - m_startPos;
                // Both limits are exclusive: at the defaults a swipe must be longer than 50 and
                // take less than 0.5 seconds. A move of (-120, 30) in 0.2 seconds is about 124
                // long and mostly horizontal, so it ends in MoveLeft.
                if (now - m_startTime >= maxSwipeTime || glm::length(d) <= minSwipeDist) break;
                if (std::abs(d.x) <= std::abs(d.y)) break;
                MenuLogic* l = logic.get();
                if (!l || l->overlayShown()) break;
                // Touch positions grow to the right, so a positive x is a swipe to the right.
                if (d.x > 0.f)
                    l->MoveRight();
                else
                    l->MoveLeft();
                break;
            }
            default:
                break;
        }
    }
}
