#pragma once

// The local player's UI in networked play (on the player's own UI object; remote copies'
// UI objects never start): enter/leave notices for 3 s, the in-level menu toggle without a
// pause, leaving the room, and, for the client that was master when the UI started, the
// map-change panel that moves the whole room to another map.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"
#include "platform/ui/label.hpp"

class NetworkUIHandler : public eng::Component {
  public:
    static eng::Handle<NetworkUIHandler> Instance;
    // The local UI handler of `engine`'s scene: Instance when it is that engine's (one engine
    // a process in the game; tests run two), else the started one in the scene, else null.
    static NetworkUIHandler* of(eng::Engine& engine);

    eng::Ref<eng::GameObject> Menu;
    eng::Ref<eng::GameObject> UI;
    eng::Ref<eng::GameObject> LoadScreen;
    eng::Ref<eng::GameObject> ChangeMap;
    eng::Ref<eng::Label> nicknameText;
    // The map-change panel's current value (one of the table's names).
    std::string popupValue = "Roofs";
    // The scene last chosen through the map-change panel ("" until one is).
    std::string loadlevel;

    void start() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void showNickName(const std::string& nick, bool connected);
    void ToggleMenu();
    void LeaveRoom();
    void LoadNextLevel();
    // The panel's list: the index-th name of the map-change table.
    void SetMapIndex(int index);

  private:
    eng::Routine NickNameTimer();
    bool m_started = false;
};
