#pragma once

// The chat button of the player's UI: tinted cyan when a line arrives, white again once the
// chat box is closed; it opens and closes the box.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/sprite.hpp"

class ChatNotify : public eng::Component {
  public:
    eng::Ref<eng::GameObject> chatBox;
    eng::Ref<eng::GameObject> chatButton;
    eng::Ref<eng::Sprite> buttonSprite;  // the button's sprite (the one on chatButton when unset)

    void awake() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void OpenHideChat();
    void ChangeColorSend();
    bool signalled() const;

  private:
    void tint(eng::Color c);
};
