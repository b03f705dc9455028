#pragma once

// The local game services' achievements screen: a plain panel over everything else listing
// each achievement with its progress, closed by its button or the back key.

#include <vector>

#include "platform/services/local_game_services.hpp"

namespace eng {

class Scene;
class GameObject;

// Builds the panel in the running scene (it goes with the scene) and returns its root.
GameObject& showAchievementsPanel(Scene& scene, const std::vector<AchievementProgress>& achievements);

}  // namespace eng
