#pragma once

// The language screen: a button per language makes it current (every text follows at once
// and the choice is stored), the continue button then starts the intro comics at the first
// start, or goes back to the options when the screen was opened from there.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class OptionsLogic;

class Localize : public eng::Component {
  public:
    bool changeLanguage = false;
    eng::Ref<eng::GameObject> btn;
    eng::Ref<OptionsLogic> optLogic;
    eng::Ref<eng::GameObject> uiComics;
    // The screen this component drives (its own object when not set).
    eng::Ref<eng::GameObject> screen;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void ChangeLang(const std::string& lang);
    void OpenFromSettings();
    void StartTutorial();

  private:
    eng::GameObject& screenObject();
};
