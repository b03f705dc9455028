#include "support/registration.hpp"

// The controller tests build no scenes: no component types to name.
void test::registerComponents(eng::ComponentRegistry&) {}
