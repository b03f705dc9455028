/*
 * Only stores the choice under kController and leaves the running scene as it is; switching off
 * replaces any scheme stored before.
 */
#include "menu/gamepad_menu.hpp"

#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "services/pref_keys.hpp"

void GamepadMenu::methods(eng::Methods& m) {
    m("TurnOnGamepad", &GamepadMenu::TurnOnGamepad);
}

void GamepadMenu::TurnOnGamepad(bool on) {
    prefkeys::write(engine().service<eng::Preferences>(), prefkeys::kController,
                    on ? prefkeys::kSchemeGamepad : prefkeys::kSchemeStatic);
}
