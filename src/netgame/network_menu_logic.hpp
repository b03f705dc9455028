#pragma once

// The main menu's way into online play: opening the multiplayer menu switches the play mode
// to networked play, draws a nickname ("Player N"), shows the multiplayer panel and enables
// the lobby (which connects on its first start); the nickname entry renames the player. The
// signed-in user's picture shows beside the name; the achievements button asks for a sign-in
// first when nobody is signed in.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"

class NetworkMenuLogic : public eng::Component {
  public:
    eng::Ref<eng::GameObject> mpMenu, sMenu, connectWindow, nicknamePanel;
    eng::Ref<eng::Label> playerName;
    eng::Ref<eng::Sprite> playerIcon;  // kept as the scene has it when the user has no picture
    std::string nickName;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void OpenMultiplayer();
    void OpenMPTabs() { OpenMultiplayer(); }
    void BackToMenu();
    void OpenNickname();
    void AcceptPlayerNickname(const std::string& entry);
    void OpenAchiv();
    // The options screen's game-services button, with that screen's own signed-in flag: false
    // asks for a sign-in (its result is not needed), true does nothing.
    void SignOut(bool signedIn);

  private:
    static void showPicture(eng::Sprite& icon, const eng::ProfilePicture& picture);
};
