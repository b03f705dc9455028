#pragma once

#include <string>

namespace eng {
class Engine;
}
namespace courses {
class RouteBot;
}

namespace app {

struct Options;

// Loads the scene the options name with the player they ask for ("--player touch|keyboard").
bool loadScene(eng::Engine& engine, const Options& options);

// Puts the route bot into the running scene; null (logged) when it has no route or no player.
courses::RouteBot* startBot(eng::Engine& engine);

// One line: the map, the player, the time and stars, or where and why the bot stopped.
std::string botReport(eng::Engine& engine, const courses::RouteBot& bot);

}  // namespace app
