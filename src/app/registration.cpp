/*
 * Fills a component registry by passing it to the engine's registration function and then to those
 * of the game libraries; a library dropped from this list would leave its component types out of
 * the registry for every scene.
 */
#include "app/registration.hpp"

#include "courses/registration.hpp"
#include "level/registration.hpp"
#include "menu/registration.hpp"
#include "netgame/registration.hpp"
#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"
#include "player/registration.hpp"
#include "race/registration.hpp"
#include "services/registration.hpp"

namespace app {

void registerGameComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerServicesComponents(registry);
    registerLevelComponents(registry);
    registerPlayerComponents(registry);
    registerRaceComponents(registry);
    registerMenuComponents(registry);
    registerCoursesComponents(registry);
    registerNetgameComponents(registry);
}

}  // namespace app
