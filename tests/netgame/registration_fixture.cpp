#include "support/registration.hpp"

#include "app/registration.hpp"

// The menu scene and the levels it opens name components of every part of the game.
void test::registerComponents(eng::ComponentRegistry& registry) {
    app::registerGameComponents(registry);
}
