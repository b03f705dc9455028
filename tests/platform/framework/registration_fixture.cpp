/*
 * Supplies the test support's registration hook by forwarding to registerEngineComponents.
 */
#include "support/registration.hpp"

#include "platform/framework/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
}
