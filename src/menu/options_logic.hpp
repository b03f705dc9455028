#pragma once

// The main menu's options panel: look sensitivity and volume sliders with their texts, the
// 30-frames lock, the current language (its button opens the language screen), the gamepad
// toggle and the game-services sign-in. Every change applies at once and is stored.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Label;
class Slider;
class Toggle;
}  // namespace eng

class OptionsLogic : public eng::Component {
  public:
    // The languages in flag order.
    static constexpr const char* kLanguages[9] = {"English", "Russian", "ChineseSimplified",
                                                  "German",  "Korean",  "French",
                                                  "Polish",  "Spanish", "Portuguese"};

    eng::Ref<eng::Toggle> fps_lock;
    eng::Ref<eng::Slider> sensivity;
    float f_sens = 0.f;
    // Each language's flag: here its own name, written in that language.
    std::vector<std::string> flags;
    eng::Ref<eng::Label> localizationFlag;
    eng::Ref<eng::Label> sensText;
    eng::Ref<eng::Label> volumeText;
    eng::Ref<eng::Toggle> gamepadToggle;
    float soundsValue = 0.f;
    eng::Ref<eng::Slider> soundSlide;
    // The multiplayer entry, which carries the game-services sign-in, and the flag its
    // sign-in operation is given (scene data: false asks for a sign-in).
    eng::Ref<eng::GameObject> networkMenu;
    bool isSigned = false;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onEnable() override;

    void GetLocalizationSprite();
    void LockFPS();
    void ChangeSensitivity();
    void ChangeVolume(float value);
    void GameServicesBtn();
};
