#pragma once

// The in-level control-scheme panel: one button per scheme (fixed joystick, floating joystick,
// fixed joystick with the small look pad, gamepad), the scheme icons, a volume slider and the
// look-speed slider of cf_LookSpeed. Opening it only shows the stored scheme; a press stores the
// scheme and applies it to the touch controls at once.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Label;
class Slider;
class Sprite;
class Toggle;
class TouchController;
}  // namespace eng

class cf_LookSpeed;

class ControllerChange : public eng::Component {
  public:
    // The schemes in button order: "Ver1Btn" .. "Ver4Btn".
    static constexpr int kSchemes = 4;

    eng::Ref<eng::TouchController> TouchContoller;
    std::vector<eng::Ref<eng::Sprite>> button;  // each button's picture: its default colour
    std::vector<eng::Ref<eng::Label>> label;
    std::vector<eng::Ref<eng::GameObject>> mobileIcon;
    eng::Ref<cf_LookSpeed> lookspeed;
    eng::Ref<eng::Toggle> toglecheck;  // kept for the scene's sake; nothing reads it
    eng::Ref<eng::Slider> soundSlider;
    bool m_lock = false;                 // likewise unused
    std::string value;                   // the scheme read when the panel opened
    eng::Ref<eng::GameObject> returnTo;  // the panel Open() hides and Close() shows again

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onEnable() override;

    void ChangeController(const std::string& id);
    void SoundsVolume(float v);
    void Open();
    void Close();

    // The index the panel highlights, -1 for none.
    int highlighted() const { return m_highlighted; }

  private:
    void clearHighlight();
    void highlight(int index);
    int m_highlighted = -1;
};
