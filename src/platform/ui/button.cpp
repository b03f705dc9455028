/*
 * Turns pointer clicks into events for buttons and toggles, and passes the tint from their shared
 * base to a picture once per late update. A toggle also holds a state: changes go through its
 * setters, which keep the check mark's object in step with it.
 */
#include "platform/ui/button.hpp"

#include "platform/scene/game_object.hpp"

namespace eng {

void Button::fields(Fields& f) {
    Selectable::fields(f);
    f("onClick", onClick);
    f("targetGraphic", targetGraphic);
}

void Button::methods(Methods& m) {
    m("Press", &Button::Press);
}

void Button::awake() {
    // A picture set in the scene data wins; the object's own Sprite only fills the gap.
    if (!targetGraphic) targetGraphic = getComponent<Sprite>();
}

void Button::lateUpdate() {
    if (auto* g = targetGraphic.get()) g->tint = tint();
}

void Button::onDisable() {
    Selectable::onDisable();
    // Back to white, so a button disabled while pressed or highlighted does not leave its picture
    // coloured.
    if (auto* g = targetGraphic.get()) g->tint = Color(1.f);
}

void Button::pointerClick(const PointerEvent&) {
    press();
}

void Button::press() {
    // Checked here and not in pointerClick(), so calls by name through Press() obey the same rule.
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.invoke();
}

void Toggle::fields(Fields& f) {
    Selectable::fields(f);
    f("isOn", isOn);
    f("toggleOnClick", toggleOnClick);
    f("onValueChanged", onValueChanged);
    f("onClick", onClick);
    f("graphic", graphic);
    f("targetGraphic", targetGraphic);
    f("boxColor", boxColor);
    f("checkColor", checkColor);
}

void Toggle::methods(Methods& m) {
    m("SetIsOn", &Toggle::SetIsOn);
    m("Switch", &Toggle::Switch);
}

void Toggle::awake() {
    if (!targetGraphic) targetGraphic = getComponent<Sprite>();
}

void Toggle::onEnable() {
    showGraphic();
}

void Toggle::lateUpdate() {
    if (auto* g = targetGraphic.get()) g->tint = tint();
}

void Toggle::pointerClick(const PointerEvent&) {
    if (!interactable || !isActiveAndEnabled()) return;
    // Handlers receive the state before the click; isOn is read afresh for the flip after they
    // return.
    onClick.invoke(isOn);
    if (toggleOnClick) setIsOn(!isOn);
}

void Toggle::setIsOn(bool on) {
    // Setting the present state again raises no event, which also ends a loop between two toggles
    // that set each other.
    if (on == isOn) return;
    isOn = on;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn = on;
    showGraphic();
}

void Toggle::showGraphic() {
    // The toggle's own object is left alone, since switching it off would take the toggle with it.
    if (auto* g = graphic.get(); g && g != &gameObject()) g->setActive(isOn);
}

void Toggle::draw(Painter& p) {
    if (graphic || targetGraphic) return;  // the scene's pictures show it
    Rect r = rect();
    float side = std::min(r.width(), r.height());
    // A square at the left edge, centred in height: in a 200 by 40 rect the side is 40.
    Rect box = Rect::fromSize({r.min.x, r.center().y - side * 0.5f}, Vec2(side));
    Color t = tint();
    p.rect(box, boxColor * t, side * 0.2f);
    p.rectOutline(box, style::kOutline * t, side * 0.2f, 2.f);
    if (isOn) drawShape(p, "check", box, checkColor * t, 0.f);
}

}  // namespace eng
