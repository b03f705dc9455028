#pragma once

#include "platform/scene/game_object.hpp"

namespace eng {

// One hit: how much, and where it came from (empty for falls and other sourceless damage).
struct DamageInfo {
    float damage = 0;
    Handle<GameObject> source;
};

}  // namespace eng
