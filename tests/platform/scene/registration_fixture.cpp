#include "support/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    (void)registry;  // the scene tests make their own component types
}
