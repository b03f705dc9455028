#pragma once

namespace eng {
class ComponentRegistry;
}

// Makes this library's component types known by name, so scene files can create them.
void registerServicesComponents(eng::ComponentRegistry& registry);
