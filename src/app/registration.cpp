#include "app/registration.hpp"

#include "courses/registration.hpp"
#include "parkour/registration.hpp"
#include "platform/framework/registration.hpp"
#include "player/registration.hpp"

namespace app {

void registerGameComponents(eng::ComponentRegistry& registry) {
    eng::registerEngineComponents(registry);
    registerParkourComponents(registry);
    registerPlayerComponents(registry);
    registerCoursesComponents(registry);
}

}  // namespace app
