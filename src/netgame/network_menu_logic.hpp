#pragma once

// The main menu's way into online play: opening the multiplayer menu switches the play mode
// to networked play, draws a nickname ("Player N"), shows the multiplayer panel and enables
// the lobby (which connects on its first start); the nickname entry renames the player.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/label.hpp"

class NetworkMenuLogic : public eng::Component {
  public:
    eng::Ref<eng::GameObject> mpMenu, sMenu, connectWindow, nicknamePanel;
    eng::Ref<eng::Label> playerName;
    std::string nickName;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void OpenMultiplayer();
    void OpenMPTabs() { OpenMultiplayer(); }
    void BackToMenu();
    void OpenNickname();
    void AcceptPlayerNickname(const std::string& entry);
};
