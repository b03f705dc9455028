#pragma once

// One box of the map carousel: its level's build index, its slot relative to the centre
// (1 far left, 2 left, 3 centre, 4 right, 5 far right; others further out), the clips that
// slide it from slot to slot, its target-time texts and its lock overlays.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Button;
class ClipAnimation;
class Label;
class Tween;
}  // namespace eng

class MenuLogic;

class MenuButton : public eng::Component {
  public:
    eng::Ref<eng::ClipAnimation> anim;
    int lvl = 0;
    eng::Ref<MenuLogic> logic;
    int state = 0;
    std::vector<std::string> timesText;
    std::vector<eng::Ref<eng::Label>> timerText;
    eng::Ref<eng::Tween> tween;
    std::vector<eng::Ref<eng::GameObject>> deactive;
    std::vector<eng::Ref<eng::GameObject>> active;
    eng::Ref<eng::Button> but;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    // A move that brings the next box on the right into the centre.
    void ButtonMoveCenter();
    // A move that brings the next box on the left into the centre.
    void ButtonBackCenter();
    void UpdateTimerText();
    void UnlockMap();
    // A tap on the box: the centred box starts its level, a side box comes to the centre.
    void Clicked();

  private:
    void play(const char* clip);
    void setButton(bool on);
    void toggleTween();
    void arriveInCentre();
};
