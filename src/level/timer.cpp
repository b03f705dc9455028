/*
 * Registers Open by name; calling it loads the scene at the menu's build index.
 */
#include "level/timer.hpp"

#include "level/mobile_level_menu.hpp"
#include "platform/scene/engine.hpp"

void Timer::methods(eng::Methods& m) {
    m("Open", &Timer::Open);
}

void Timer::Open() {
    engine().scenes().load(MobileLevelMenu::kMainMenuIndex);
}
