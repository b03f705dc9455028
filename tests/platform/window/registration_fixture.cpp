#include "support/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    (void)registry;  // no components here
}
