/*
 * Steps the time scale toward a target: a scaled frame time of 1/60 s at speed 0.1 covers a tenth
 * of the gap.
 */
#include "platform/framework/time_scale_fade.hpp"

#include "platform/core/math.hpp"

namespace eng {

void fadeTimeScale(Time& time, float target, float speed) {
    const float t = time.deltaTime() * 60.f * speed;
    time.setTimeScale(lerp(time.timeScale(), target, t));
}

}  // namespace eng
