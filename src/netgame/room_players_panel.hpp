#pragma once

// The room's players in a networked level: one PlayerListing row per player, in the order
// they joined (the local player's row in the accent colour), and the count against the
// room's limit. Rebuilt at start and whenever a player enters, leaves or renames. The panel
// shows while the in-level menu is open or while Tab is held (a glance without the menu).

#include <vector>

#include "netgame/player_listing.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/label.hpp"

class RoomPlayersPanel : public eng::Component, private eng::net::ClientListener {
  public:
    // More rows would run off the panel; the count still says how many there are.
    static constexpr std::size_t kMaxRows = 12;

    eng::Ref<eng::GameObject> panel;  // shown and hidden
    eng::Ref<eng::GameObject> menu;   // the in-level menu
    eng::Ref<eng::GameObject> row;    // the row template (inactive, with a PlayerListing)
    eng::Ref<eng::Label> count;       // "2 / 4", or "2" in a room without a limit
    float rowHeight = 44.f;
    std::vector<eng::Handle<PlayerListing>> rows;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void Refresh();

  private:
    void onJoinedRoom() override { Refresh(); }
    void onPlayerEnteredRoom(const eng::net::Player&) override { Refresh(); }
    void onPlayerLeftRoom(const eng::net::Player&) override { Refresh(); }
    void onPlayerPropertiesUpdate(const eng::net::Player&) override { Refresh(); }
    eng::net::NetworkService::Subscription m_subscription;
};
