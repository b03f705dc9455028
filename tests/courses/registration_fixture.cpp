#include "support/registration.hpp"

#include "app/registration.hpp"

// The maps name components of every part of the game.
void test::registerComponents(eng::ComponentRegistry& registry) {
    app::registerGameComponents(registry);
}
