/*
 * Binds the menu's component types to the names they are registered under, in one call on the
 * caller's registry. Each name equals its class name letter for letter, including the lower-case
 * first letters of reviewSistem and loadAsyns.
 */
#include "menu/registration.hpp"

#include "menu/accept_gdpr.hpp"
#include "menu/activate_menu.hpp"
#include "menu/cinderhop_screen.hpp"
#include "menu/comics_manager.hpp"
#include "menu/gamepad_menu.hpp"
#include "menu/load_asyns.hpp"
#include "menu/localize.hpp"
#include "menu/map_preview.hpp"
#include "menu/menu_button.hpp"
#include "menu/menu_logic.hpp"
#include "menu/menu_navigator.hpp"
#include "menu/options_logic.hpp"
#include "menu/panel_switch.hpp"
#include "menu/review_system.hpp"
#include "menu/skin_shop_manager.hpp"
#include "menu/swipe_script.hpp"
#include "platform/scene/registry.hpp"

// A new menu component needs both its include above and a line here.
void registerMenuComponents(eng::ComponentRegistry& registry) {
    registry.add<MenuLogic>("MenuLogic");
    registry.add<MenuButton>("MenuButton");
    registry.add<SwipeScript>("SwipeScript");
    registry.add<PanelSwitch>("PanelSwitch");
    registry.add<OptionsLogic>("OptionsLogic");
    registry.add<Localize>("Localize");
    registry.add<ComicsManager>("ComicsManager");
    registry.add<AcceptGDPR>("AcceptGDPR");
    registry.add<reviewSistem>("reviewSistem");
    // Declared beside reviewSistem in review_system.hpp, so it has no include of its own.
    registry.add<ButtonStar>("ButtonStar");
    registry.add<CinderhopScreen>("CinderhopScreen");
    registry.add<SkinShopManager>("SkinShopManager");
    // Likewise declared in skin_shop_manager.hpp, beside the shop itself.
    registry.add<RotateSkinShop>("RotateSkinShop");
    registry.add<GamepadMenu>("GamepadMenu");
    registry.add<MenuNavigator>("MenuNavigator");
    registry.add<MapPreview>("MapPreview");
    registry.add<loadAsyns>("loadAsyns");
    registry.add<ActivateMenu>("ActivateMenu");
}
