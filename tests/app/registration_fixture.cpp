/*
 * Implements the test support's registration hook with the game's own components.
 */
#include "support/registration.hpp"

#include "app/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    app::registerGameComponents(registry);
}
