#pragma once

namespace eng {
class ComponentRegistry;
}

// Makes this library's component types known by name, so scene files can create them.
void registerRaceComponents(eng::ComponentRegistry& registry);
