#pragma once

// The room-creation panel: a room name (a drawn "Zaprun#N" when left empty), the map from the
// map picker (ChangeSprite sets `SceneNameGame` and the shown map name), the player limit and
// an optional password. Creating sends the request and starts the synchronised load of the
// map at once; a request that cannot be sent gives the button back.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/label.hpp"

class CreateRoom : public eng::Component {
  public:
    eng::Ref<eng::InputField> field;  // the room-name entry
    eng::Ref<eng::Label> _mapName;
    eng::Ref<eng::InputField> passwordField;
    eng::Ref<eng::Button> createButton;
    eng::Ref<eng::Label> createLabel;
    std::string SceneNameGame = "level1";
    std::string password;
    bool locked = false;
    int maxPlayer = 5;
    std::string randomName;

    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    std::string RoomName() const;
    void ChangeMaxPlayers(int index);
    void SetPassword(const std::string& text) { password = text; }
    void ChangePrivateStatus();
    void OnClick_CreateRoom();
};
