#include "level/next_level_button.hpp"

#include "level/mobile_level_menu.hpp"
#include "platform/scene/engine.hpp"

void NextLevelButton::lateUpdate() {
    const int current = engine().scenes().currentIndex();
    if (current < 0) return;  // a scene outside the list: nothing to judge by
    if (engine().scenes().nameOf(MobileLevelMenu::nextLevelIndex(current)).empty())
        gameObject().setActive(false);
}
