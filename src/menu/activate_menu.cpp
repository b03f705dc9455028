/*
 * Takes each frame's time off Timer while on is set; the frame that reaches zero shows Menu and
 * clears on, which ends the counting.
 */
#include "menu/activate_menu.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void ActivateMenu::fields(Fields& f) {
    f("Menu", Menu);
    f("Timer", Timer);
    f("on", on);
}

void ActivateMenu::update() {
    if (!on) return;
    Timer -= engine().time().deltaTime();
    if (Timer > 0.f) return;
    if (GameObject* m = Menu.get()) m->setActive(true);
    on = false;
}
