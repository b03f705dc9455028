/*
 * Fills the given registry with the engine's component types first, then the services' own.
 */
#include "support/registration.hpp"

#include "platform/framework/registration.hpp"
#include "services/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerServicesComponents(registry);
}
