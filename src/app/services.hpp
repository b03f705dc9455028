#pragma once

namespace eng {
class Engine;
}

namespace app {

// Installs the engine services the game runs with. Headless: no window, no sound device
// (the silent device records what would have played).
void installServices(eng::Engine& engine, bool headless);

}  // namespace app
