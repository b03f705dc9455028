#pragma once

// Loading a map with a chosen player: the touch controller's prefab (ParkourPlayer) or the
// keyboard's (ParkourPlayerBase). A map's file names one; the other is swapped in when the
// scene is read, so one file serves both.

#include <string>
#include <string_view>

namespace eng {
class Engine;
class JsonValue;
}  // namespace eng

namespace courses {

enum class PlayerVariant { AsTheMapSays, Touch, Keyboard };

// Makes the scene's player prefab the one asked for; returns how many it changed.
int usePlayer(eng::JsonValue& scene, PlayerVariant player);

// False (logged) when the scene cannot be read.
bool loadMap(eng::Engine& engine, std::string_view scene, PlayerVariant player);

// Rebuilds the running map from its course file when that file is newer than the scene file
// (a course being shaped), then loads the scene again from disk (which also picks up hand edits
// to the scene). Logs what it did; false when the course has faults (the map stays as it was).
bool reloadRunningMap(eng::Engine& engine);

}  // namespace courses
