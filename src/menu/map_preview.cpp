/*
 * Swaps a box's drawn placeholder for the picture of its map, if the file exists. The check
 * happens once, in `start`, and a box without a picture is left untouched.
 */
#include "menu/map_preview.hpp"

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/sprite.hpp"

using namespace eng;

std::string MapPreview::pictureName(std::string_view scene) {
    return "previews/" + std::string(scene);
}

std::string MapPreview::picturePath(const std::string& assetsDir, std::string_view scene) {
    return assetsDir + "/textures/" + pictureName(scene) + ".png";
}

bool MapPreview::hasPicture(const std::string& assetsDir, std::string_view scene, std::string_view instead) {
    // With an error code `exists` does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    if (std::filesystem::exists(picturePath(assetsDir, scene), error)) return true;
    static std::mutex lock;
    static std::set<std::string> missed;
    std::lock_guard guard(lock);
    // The set outlives the menu, and `insert` reports true only for a new pair of caller text and
    // scene, so a repeated miss stays silent.
    if (missed.insert(std::string(instead) + '\n' + std::string(scene)).second)
        Log::warn("menu", "no preview picture of the map " + std::string(scene) +
                              " (parkour --render-previews makes it); " + std::string(instead));
    return false;
}

void MapPreview::fields(Fields& f) {
    f("scene", scene);
    f("placeholder", placeholder);
}

void MapPreview::start() {
    auto* sprite = gameObject().getComponent<Sprite>();
    if (!sprite || scene.empty()) return;
    if (!hasPicture(engine().assetsDir(), scene, "showing a placeholder")) return;
    sprite->setSprite(pictureName(scene));
    // White replaces the placeholder's own colour.
    sprite->setColor({1.f, 1.f, 1.f, 1.f});
    for (auto& p : placeholder)
        if (GameObject* o = p.get()) o->setActive(false);
    m_shows = true;
}
