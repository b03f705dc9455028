#pragma once

namespace eng {

class ComponentRegistry;

// Makes this library's component types known by name, so scene files can create them.
void registerFrameworkComponents(ComponentRegistry& registry);

// Every engine library's components: the framework sits on all the libraries that have any.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace eng
