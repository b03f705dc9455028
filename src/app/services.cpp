#include "app/services.hpp"

#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"

namespace app {

void installServices(eng::Engine& engine, bool) {
    // Input is sampled at frame step 2 whether or not a device is attached.
    engine.service<eng::Input>();
}

}  // namespace app
