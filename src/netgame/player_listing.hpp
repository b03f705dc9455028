#pragma once

// A row standing for one network player: handed the player, it keeps it and shows the
// player's name (cleaned like any text from a peer).

#include "platform/net/room_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/label.hpp"

class PlayerListing : public eng::Component {
  public:
    eng::Ref<eng::Label> playerName;
    eng::net::Player player;

    void fields(eng::Fields& f) override { f("playerName", playerName); }

    void ApplyPlayer(const eng::net::Player& networkPlayer);
};
