#pragma once

namespace eng {
class ComponentRegistry;
}

namespace app {

// Every component type the game's scenes may name: the engine's and each game library's.
void registerGameComponents(eng::ComponentRegistry& registry);

}  // namespace app
