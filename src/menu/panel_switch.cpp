/*
 * Sets the active state of the object this component sits on; Toggle inverts that object's own
 * flag, as activeSelf reports it.
 */
#include "menu/panel_switch.hpp"

#include "platform/scene/game_object.hpp"

void PanelSwitch::methods(eng::Methods& m) {
    m("Show", &PanelSwitch::Show);
    m("Hide", &PanelSwitch::Hide);
    m("Toggle", &PanelSwitch::Toggle);
}

void PanelSwitch::Show() {
    gameObject().setActive(true);
}

void PanelSwitch::Hide() {
    gameObject().setActive(false);
}

void PanelSwitch::Toggle() {
    gameObject().setActive(!gameObject().activeSelf());
}
