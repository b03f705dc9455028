#pragma once

// Buttons and toggles. Their clicks and changes are events that scene data binds to
// operations by name:
//
//   { "type": "Button", "onClick": [{ "target": "/Canvas/Menu", "method": "MenuLogic.LoadScene" }] }

#include "platform/scene/event.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class Button : public Selectable {
  public:
    Event onClick;
    // The picture tinted by the button's state; the object's own Sprite when not set.
    Ref<Sprite> targetGraphic;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;
    void lateUpdate() override;
    void onDisable() override;
    void pointerClick(const PointerEvent&) override;

    // What a click does: the event, when the button is interactable and enabled.
    void press();
    void Press() { press(); }
};

// An on/off switch. The change event fires only when the state changes, with the new state.
// With toggleOnClick off a click only raises onClick, for handlers that set the state
// themselves (and must not be called again by the change they make).
class Toggle : public Selectable {
  public:
    bool isOn = false;
    bool toggleOnClick = true;
    Event onValueChanged;
    Event onClick;  // with the state before the click
    // Shown while on (a check mark); without one the toggle draws its own box and mark.
    Ref<GameObject> graphic;
    Ref<Sprite> targetGraphic;
    Color boxColor = style::kPanelLight;
    Color checkColor = style::kAccent;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;
    void onEnable() override;
    void start() override { showGraphic(); }
    void lateUpdate() override;
    void pointerClick(const PointerEvent&) override;
    void draw(Painter& painter) override;

    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void SetIsOn(bool on) { setIsOn(on); }
    void Switch() { setIsOn(!isOn); }

  private:
    void showGraphic();
};

}  // namespace eng
