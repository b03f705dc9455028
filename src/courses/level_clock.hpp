#pragma once

// The route bot plays a level as a player who has finished its free run once and chose timed
// play from the menu: the level's countdown holds the bot back, its clock times the run (a
// kill zone's penalty included) and its manager rates the finish.

#include <optional>

#include "courses/route_bot.hpp"

namespace eng {
class Engine;
}

namespace courses {

// For the scene just loaded and before its first frame: stores timed play ("Mode" single and
// the level's free-run flag, so the manager does not turn its first visit into a free run) and
// gives the clock the bot follows. Nothing (and nothing stored) when the scene has no level
// manager. It writes to the engine's preference store: a bot run keeps its store in memory.
std::optional<RouteBot::Clock> timedLevelClock(eng::Engine& engine);

}  // namespace courses
