#include "support/registration.hpp"

#include "courses/registration.hpp"
#include "level/registration.hpp"
#include "netgame/registration.hpp"
#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"
#include "player/registration.hpp"
#include "race/registration.hpp"
#include "services/registration.hpp"

// The level's scenes hold the parkour player and its damage handler as well as the level's
// own objects, and the split displays of its interface.
void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerServicesComponents(registry);
    registerLevelComponents(registry);
    registerPlayerComponents(registry);
    registerRaceComponents(registry);
    registerCoursesComponents(registry);  // level1 carries the route bot's route
    registerNetgameComponents(registry);  // and the networked game, off until networked play
}
