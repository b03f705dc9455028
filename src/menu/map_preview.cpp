#include "menu/map_preview.hpp"

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/sprite.hpp"

using namespace eng;

namespace {

// Once per map for the whole run: the menu is rebuilt every time the player comes back to it.
bool firstMiss(const std::string& scene) {
    static std::mutex lock;
    static std::set<std::string> missed;
    std::lock_guard guard(lock);
    return missed.insert(scene).second;
}

}  // namespace

std::string MapPreview::pictureName(std::string_view scene) {
    return "previews/" + std::string(scene);
}

std::string MapPreview::picturePath(const std::string& assetsDir, std::string_view scene) {
    return assetsDir + "/textures/" + pictureName(scene) + ".png";
}

void MapPreview::fields(Fields& f) {
    f("scene", scene);
    f("placeholder", placeholder);
}

void MapPreview::start() {
    auto* sprite = gameObject().getComponent<Sprite>();
    if (!sprite || scene.empty()) return;
    std::error_code error;
    if (!std::filesystem::exists(picturePath(engine().assetsDir(), scene), error)) {
        if (firstMiss(scene))
            Log::warn("menu", "no preview picture of the map " + scene +
                                  " (parkour --render-previews makes it); showing a placeholder");
        return;
    }
    sprite->setSprite(pictureName(scene));
    sprite->setColor({1.f, 1.f, 1.f, 1.f});
    for (auto& p : placeholder)
        if (GameObject* o = p.get()) o->setActive(false);
    m_shows = true;
}
