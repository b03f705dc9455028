/*
 * Fills the component registry a test hands over with the physics components.
 */
#include "support/registration.hpp"

#include "platform/physics/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerPhysicsComponents(registry);
}
