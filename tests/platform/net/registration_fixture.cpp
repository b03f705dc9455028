/*
 * Fills the registry it is handed with the net components.
 */
#include "support/registration.hpp"

#include "platform/net/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerNetComponents(registry);
}
