#pragma once

// The lobby's canvas: the way to its room list container.

#include "netgame/room_layout_group.hpp"
#include "platform/scene/component.hpp"

class LobbyCanvas : public eng::Component {
  public:
    eng::Ref<::RoomLayoutGroup> roomLayoutGroup;
    ::RoomLayoutGroup* RoomLayoutGroup() const { return roomLayoutGroup.get(); }

    void fields(eng::Fields& f) override { f("roomLayoutGroup", roomLayoutGroup); }
};
