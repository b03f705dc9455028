#include "support/registration.hpp"

#include "courses/registration.hpp"
#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerCoursesComponents(registry);
}
