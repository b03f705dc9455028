#pragma once

namespace eng {
class ComponentRegistry;
}

// The components of networked play.
void registerNetgameComponents(eng::ComponentRegistry& registry);
