/*
 * Fills the given registry with the engine's components first, then the parkour ones, then the
 * player's.
 */
#include "support/registration.hpp"

#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"
#include "player/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerPlayerComponents(registry);
}
