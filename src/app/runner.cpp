#include "app/runner.hpp"

#include "platform/scene/engine.hpp"

namespace app {
int run(int, char**) {
    eng::Engine engine;
    engine.runFrames(1);
    return 0;
}
}  // namespace app
