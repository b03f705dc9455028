#include "courses/map_loader.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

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

int usePlayer(eng::JsonValue& scene, PlayerVariant player) {
    if (player == PlayerVariant::AsTheMapSays) return 0;
    const char* wanted = player == PlayerVariant::Touch ? kTouchPlayer : kKeyboardPlayer;
    int swapped = 0;
    if (eng::JsonValue* objects = scene.find("objects"))
        if (auto* list = objects->mutableItems())
            for (eng::JsonValue& o : *list)
                if (eng::JsonValue* prefab = o.find("prefab"))
                    if (prefab->asString() == kTouchPlayer || prefab->asString() == kKeyboardPlayer) {
                        *prefab = wanted;
                        ++swapped;
                    }
    return swapped;
}

bool loadMap(eng::Engine& engine, std::string_view scene, PlayerVariant player) {
    eng::SceneManager& scenes = engine.scenes();
    if (player == PlayerVariant::AsTheMapSays) return scenes.loadNow(scene);
    const std::string path = scenes.scenePath(scene);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::Log::error("courses", path + ": cannot be opened");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    eng::JsonParse doc = eng::parseJson(ss.str());
    if (!doc.value) {
        eng::Log::error("courses", path + ": " + doc.error);
        return false;
    }
    const int swapped = usePlayer(*doc.value, player);
    if (!swapped) eng::Log::warn("courses", path + ": no player prefab to swap; the map's own player plays");
    auto data = eng::parseSceneText(eng::writeJson(*doc.value), path, &scenes);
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
