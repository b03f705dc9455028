#pragma once

// Applies the stored control scheme ("Static", "Dynamic", "LookPad", "Gamepad") and look
// sensitivity to a level's touch controls when the level starts, and owns the in-level
// sensitivity slider (0..1 showing 0..3). The first slider change after the start is the one
// its own setting raises, and is ignored.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Slider;
class TouchController;
class TouchLookPad;
}  // namespace eng

class cf_LookSpeed : public eng::Component {
  public:
    static constexpr float kSliderScale = 3.f;

    eng::Ref<eng::TouchController> TouchController;
    eng::Ref<eng::TouchLookPad> look;
    eng::Ref<eng::TouchLookPad> s_look;
    float f_sensitivity = 0.f;
    eng::Ref<eng::Slider> slider_sens;
    eng::Ref<eng::GameObject> LookPad;
    eng::Ref<eng::GameObject> smallLookPad;
    bool first = false;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;

    void ChangeControllerType();
    void ChangeSenS();

  private:
    void applySensitivity();
};
