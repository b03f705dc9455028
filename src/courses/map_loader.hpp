#pragma once

// Loading a map with a chosen player: the touch controller's prefab (ParkourPlayer) or the
// keyboard's (ParkourPlayerBase). A map's file names one; the other is swapped in by reading
// the map as a variant of itself whose "/Player" object has the other prefab.

#include <string>
#include <string_view>

namespace eng {
class Engine;
}  // namespace eng

namespace courses {

enum class PlayerVariant { AsTheMapSays, Touch, Keyboard };

// False (logged) when the scene cannot be read.
bool loadMap(eng::Engine& engine, std::string_view scene, PlayerVariant player);

// Rebuilds the running map from its course file when that file is newer than the scene file
// (a course being shaped), then loads the scene again from disk (which also picks up hand edits
// to the scene). Logs what it did; false when the course has faults (the map stays as it was).
bool reloadRunningMap(eng::Engine& engine);

}  // namespace courses
