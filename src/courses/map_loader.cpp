/*
 * Loads a scene either as its file stands or with another player prefab, and refreshes the running
 * one. For a swapped player, loadMap builds a small JSON variant in memory, parses it and hands
 * the result to the scene manager, so the map's file is not written. reloadRunningMap first brings
 * the scene file up to date from its course, then loads the scene by name.
 */
#include "courses/map_loader.hpp"

#include <filesystem>

#include "courses/course_builder.hpp"
#include "platform/core/json_value.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_file.hpp"

namespace courses {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTouchPlayer = "ParkourPlayer";
constexpr const char* kKeyboardPlayer = "ParkourPlayerBase";

}  // namespace

bool loadMap(eng::Engine& engine, std::string_view scene, PlayerVariant player) {
    eng::SceneManager& scenes = engine.scenes();
    if (player == PlayerVariant::AsTheMapSays) return scenes.loadNow(scene);
    // The map as a variant of itself with its player object's prefab changed, so the one file
    // serves both players.
    eng::JsonValue variant = eng::JsonValue::object();
    variant["base"] = std::string(scene);
    // Only the prefab key of "/Player" is overridden; the rest comes from the base scene named
    // above.
    variant["objects"]["/Player"]["prefab"] = player == PlayerVariant::Touch ? kTouchPlayer : kKeyboardPlayer;
    const std::string source =
        scenes.scenePath(scene) + " (" + (player == PlayerVariant::Touch ? "touch" : "keyboard") + " player)";
    auto data = eng::parseSceneText(eng::writeJson(variant), source, &scenes, eng::SceneFileKind::Scene);
    if (!data) return false;
    return scenes.loadNow(scene, *data);
}

bool reloadRunningMap(eng::Engine& engine) {
    const std::string name = engine.scenes().currentName();
    if (name.empty()) return false;
    const std::string scenePath = engine.scenes().scenePath(name);
    if (auto course = courseFileFor(name, engine.assetsDir())) {
        std::error_code a, b;
        const auto courseTime = fs::last_write_time(*course, a);
        const auto sceneTime = fs::last_write_time(scenePath, b);
        // If the scene file's time can't be read (b set), the course is built anyway. If the
        // course's own time can't be read (a set), the rebuild is skipped and the scene is loaded
        // from disk as it is. Equal times count as up to date.
        if (!a && (b || courseTime > sceneTime)) {
            BuildReport r = buildCourseFile(*course, engine.assetsDir());
            if (!r.ok) {
                for (const std::string& e : r.errors)
                    eng::Log::error("courses", e);
                eng::Log::error("courses", "'" + name + "' kept as it was: its course has faults");
                return false;
            }
            eng::Log::info("courses", "rebuilt '" + name + "' from " + *course);
        }
    }
    engine.scenes().load(name);
    eng::Log::info("courses", "reloading '" + name + "'");
    return true;
}

}  // namespace courses
