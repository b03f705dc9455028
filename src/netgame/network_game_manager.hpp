#pragma once

// The networked game in a level: enabled by the level's GameManager when the play mode is
// "network". Each client creates its own networked player once per scene (a "CreatePlayer"
// call to the whole room every 0.2 s until it has one: whoever's call arrives makes a client
// without a player create its own), shows a notice when another player enters or leaves,
// and goes back to the main menu when the room has been left or the service has gone away.

#include <string>

#include "platform/net/network_service.hpp"
#include "platform/net/network_view.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"

class NetworkGameManager : public eng::Component, private eng::net::ClientListener {
  public:
    static eng::Handle<NetworkGameManager> Instance;
    // Instance when it belongs to `engine`, else the one in its scene (tests run two engines).
    static NetworkGameManager* of(eng::Engine& engine);

    // The networked player's prefab, created through the service under this name.
    std::string player = "NetworkPlayer";
    eng::Ref<eng::GameObject> spawnpoint;
    // The scene's view "CreatePlayer" goes through (the one on this object when unset).
    eng::Ref<eng::net::NetworkView> netView;
    bool runOnce = false;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void CreatePlayer();
    void ShowEndUI();
    // Where players appear and respawn: the spawn point, else this object.
    eng::Vec3 spawnPosition() const;
    eng::GameObject* localPlayer() const { return m_player.get(); }

  private:
    eng::Routine SpawnPlayer();
    void onPlayerEnteredRoom(const eng::net::Player& p) override;
    void onPlayerLeftRoom(const eng::net::Player& p) override;
    void onLeftRoom() override;
    void onDisconnected(eng::net::DisconnectCause cause) override;
    void backToMenu();

    eng::net::NetworkService::Subscription m_subscription;
    eng::Handle<eng::GameObject> m_player;
    bool m_leaving = false;
};
