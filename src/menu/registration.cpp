#include "menu/registration.hpp"

#include "menu/menu_button.hpp"
#include "menu/menu_logic.hpp"
#include "menu/panel_switch.hpp"
#include "menu/swipe_script.hpp"
#include "platform/scene/registry.hpp"

void registerMenuComponents(eng::ComponentRegistry& registry) {
    registry.add<MenuLogic>("MenuLogic");
    registry.add<MenuButton>("MenuButton");
    registry.add<SwipeScript>("SwipeScript");
    registry.add<PanelSwitch>("PanelSwitch");
}
