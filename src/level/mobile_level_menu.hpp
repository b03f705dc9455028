#pragma once

// The level's pause menu and navigator: opens and closes the pause menu (button or back key),
// pauses outside networked play, and carries the operations of the pause menu, the end
// windows and the death screen (next level, replay for a best time, restart, back to the
// menu, the options panels, the control scheme list, third person, auto pitch, help tips).

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class TouchController;
class TouchLookPad;
class MobileHUD;
class Dropdown;
}  // namespace eng

class MobileLevelMenu : public eng::Component {
  public:
    // Build indices: the main menu, the level after the intro comics, and where the
    // campaign goes on from it.
    static constexpr int kMainMenuIndex = 0;
    static constexpr int kIntroLevelIndex = 1;
    static constexpr int kCampaignStartIndex = 5;
    static constexpr float kDefaultAutoPitchSpeed = 2.75f;

    eng::Ref<eng::TouchController> TouchController;
    eng::Ref<eng::GameObject> Menu;
    eng::Ref<eng::GameObject> UI;
    eng::Ref<eng::GameObject> Options;
    eng::Ref<eng::GameObject> LoadScreen;
    eng::Ref<eng::GameObject> Customise;
    eng::Ref<eng::TouchLookPad> TouchLookPad;
    eng::Ref<eng::MobileHUD> SimpleHUD;
    // The control scheme list whose item the scheme operation reads.
    eng::Ref<eng::Dropdown> ControllerList;
    float m_AutoPitchSpeed = 0.f;

    void awake() override;
    void update() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    virtual void ChangeControllerType(int listIndex);
    virtual void ToggleMenu();
    virtual void NextLevel();
    virtual void BestTimeLevel();
    virtual void OpenSettinga();
    virtual void BackToMenu();
    virtual void RestartLevel();
    virtual void DieRestart();
    virtual void OpenCustomPanel();
    virtual void ToggleThirdPerson();
    virtual void AutoPitchToggle(bool on);
    virtual void HelpTipsToggle(bool on);

    // The scheme by its list text: the two joysticks and the touch pad; any other text is
    // refused and the stored scheme stays.
    bool changeControllerType(const std::string& text);
    // The build index after `current`.
    static int nextLevelIndex(int current);

  private:
    void applyStoredController();
    bool goTo(int buildIndex);
    bool backKeyAllowed() const;
    void reload();
    void unpause();
};
