#pragma once

// One room of the lobby's list: its name, map, player count and lock. Pressing it joins an
// open room, or asks for the password of a locked one.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"

class RoomListing : public eng::Component {
  public:
    eng::Ref<eng::Label> _roomName, _mapName, playersCount;
    eng::Ref<eng::GameObject> locked;  // the lock icon
    std::string RoomName;              // the room's own name (joined by it), shown cut and cleaned
    std::string MapName;
    int PlayerCount = 0;
    bool Updated = false;
    bool b_locked = false;

    void awake() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void SetRoomNameText(const std::string& name, const std::string& map, int players, int limit);
    void SetRoomPasswored();
    void PressJoin();
    // The password window's text: asked of the service, which answers "wrong" with a refusal.
    void EnterPassword(const std::string& text);
};
