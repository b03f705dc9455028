#pragma once

// A stand-alone test lobby, apart from the multiplayer menu: it connects when created (its own
// game version "0.1", scenes synchronised), names the player "Player N", hosts or joins the
// one room "Test Room" (four players), and shows `line1` once the service lists any room. The
// room list comes only in the lobby, so it enters the default lobby at each connection.

#include "platform/net/network_service.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class MenuNetwork : public eng::Component, private eng::net::ClientListener {
  public:
    static constexpr const char* kRoom = "Test Room";

    eng::Ref<eng::GameObject> line1;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void awake() override;
    void update() override;

    void HostGame();
    void JoinRoom();

  private:
    void onConnectedToMaster() override;
    eng::net::NetworkService::Subscription m_subscription;
};
