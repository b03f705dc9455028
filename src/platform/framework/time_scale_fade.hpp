#pragma once

#include "platform/core/time.hpp"

namespace eng {

// Eases the time scale toward `target`: scale := lerp(scale, target, scaled frame time x 60 x
// speed). A paused game has a scaled frame time of 0 and so stays paused.
void fadeTimeScale(Time& time, float target, float speed);

// The pause switch: flips between paused (time scale 0) and running at the previous scale.
inline void togglePause(Time& time) {
    time.setPaused(!time.paused());
}

}  // namespace eng
