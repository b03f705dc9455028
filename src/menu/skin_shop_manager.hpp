#pragma once

// The skin shop: pages through the four player skins (turning models on a stage), shows the
// current one's name and whether it is the chosen skin, and stores the choice as "Skin". A
// skin granted by a rewarded advert holds for this run of the game only.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Button;
class Label;
}  // namespace eng

class SkinShopManager : public eng::Component {
  public:
    static inline eng::Handle<SkinShopManager> Instance;

    eng::Ref<eng::Label> NameField;
    std::vector<eng::Ref<eng::GameObject>> players;
    eng::Ref<eng::GameObject> buttonLeft;
    eng::Ref<eng::GameObject> buttonRight;
    eng::Ref<eng::Button> choiceButton;
    eng::Ref<eng::Label> choiseButtonText;
    int chooseSkin = 0;
    int currentSkin = 0;
    eng::Ref<eng::GameObject> mainMenu;
    eng::Ref<eng::GameObject> multiplayerMenu;
    bool openFromMenu = true;
    eng::Ref<eng::GameObject> rewardButton;
    // The 3D stage the models stand on, and what the shop hides while it is open.
    eng::Ref<eng::GameObject> stage;
    std::vector<eng::Ref<eng::GameObject>> hideWhileOpen;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    void MoveRight();
    void MoveLeft();
    void ChoicePlayer();
    void OpenFromMainMenu(int x);
    void OpenClosePanel();
    void PressRewardButton();
    void RewardDone();

  private:
    void showSkin(int skin);
    void captionCheck();
    void setCaption(const char* key);
};

// Turns a skin model about its up axis while the pointer drags across the screen.
class RotateSkinShop : public eng::Component {
  public:
    float rotSpeed = 150.f;

    void fields(eng::Fields& f) override;
    void update() override;
};
