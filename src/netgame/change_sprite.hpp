#pragma once

// The map picker of the room-creation panel: the map list's index chooses the scene the room
// is made on, the map name the room lists and the picture of that map shown above the list.
// An index outside the list changes nothing. A map without a picture file keeps the picture
// shown before, and the log says so once per map.

#include "netgame/create_room.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/sprite.hpp"

class ChangeSprite : public eng::Component {
  public:
    eng::Ref<CreateRoom> createRoom;
    eng::Ref<eng::Sprite> source;  // the preview picture

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void ChangeSpr(int index);
};
