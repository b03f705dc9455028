#include "netgame/change_sprite.hpp"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "menu/map_preview.hpp"
#include "netgame/map_picker.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/label.hpp"

using namespace eng;

namespace {

// Once per map for the whole run: the picker is rebuilt every time the menu loads.
bool firstMiss(const std::string& scene) {
    static std::mutex lock;
    static std::set<std::string> missed;
    std::lock_guard guard(lock);
    return missed.insert(scene).second;
}

}  // namespace

void ChangeSprite::fields(Fields& f) {
    f("createRoom", createRoom);
    f("source", source);
}

void ChangeSprite::methods(Methods& m) {
    m("ChangeSpr", &ChangeSprite::ChangeSpr);
}

void ChangeSprite::ChangeSpr(int index) {
    const char* scene = pickerScene(index);
    if (!scene) return;
    if (CreateRoom* room = createRoom.get()) {
        room->SceneNameGame = scene;
        if (Label* name = room->_mapName.get()) name->setText(pickerMapName(index));
    }
    Sprite* picture = source.get();
    if (!picture) return;
    std::error_code error;
    if (!std::filesystem::exists(MapPreview::picturePath(engine().assetsDir(), scene), error)) {
        if (firstMiss(scene))
            Log::warn("netgame", std::string("no preview picture of the map ") + scene +
                                     " (parkour --render-previews makes it); the picker keeps the last one");
        return;
    }
    picture->setSprite(MapPreview::pictureName(scene));
}
