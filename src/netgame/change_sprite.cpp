/*
 * Carries a picked map index into the room settings and the preview picture. The room is updated
 * first and the picture last, so a missing picture or sprite does not stop the room from getting
 * its scene and name.
 */
#include "netgame/change_sprite.hpp"

#include <string>

#include "menu/map_preview.hpp"
#include "netgame/map_picker.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/label.hpp"

using namespace eng;

void ChangeSprite::fields(Fields& f) {
    f("createRoom", createRoom);
    f("source", source);
}

void ChangeSprite::methods(Methods& m) {
    m("ChangeSpr", &ChangeSprite::ChangeSpr);
}

void ChangeSprite::ChangeSpr(int index) {
    // A null scene means the index is outside the list; returning here leaves room and picture
    // consistent.
    const char* scene = pickerScene(index);
    if (!scene) return;
    if (CreateRoom* room = createRoom.get()) {
        room->SceneNameGame = scene;
        if (Label* name = room->_mapName.get()) name->setText(pickerMapName(index));
    }
    Sprite* picture = source.get();
    if (!picture) return;
    if (!MapPreview::hasPicture(engine().assetsDir(), scene, "the picker keeps the last one")) return;
    picture->setSprite(MapPreview::pictureName(scene));
}
