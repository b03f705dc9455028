#pragma once

// The lobby's room list: rebuilt from the service's list at start, at every change and on
// Refresh(). Entries are matched by room name: new ones only for visible rooms with a free
// place, existing ones updated in place (also when full), locked ones shown with the lock,
// and those whose room left the list removed. At most kMaxEntries rooms are shown.

#include <string>
#include <vector>

#include "netgame/room_listing.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class RoomLayoutGroup : public eng::Component, private eng::net::ClientListener {
  public:
    static constexpr std::size_t kMaxEntries = 200;

    eng::Ref<eng::GameObject> roomList;  // the entry template (inactive)
    float rowHeight = 64.f;
    std::vector<eng::Handle<RoomListing>> _roomListingButtons;

    void start() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void Refresh();
    void rebuild(const std::vector<eng::net::RoomInfo>& rooms);

  private:
    void onRoomListUpdate(const std::vector<eng::net::RoomInfo>& rooms) override { rebuild(rooms); }
    eng::net::NetworkService::Subscription m_subscription;
    bool m_warnedFull = false;
};
