#include "support/registration.hpp"

#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"
#include "player/registration.hpp"

// The player prefab the gym runs carries the animated body, so its components come too.
void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerPlayerComponents(registry);
}
