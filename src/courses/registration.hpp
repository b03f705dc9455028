#pragma once

namespace eng {
class ComponentRegistry;
}

// The course builder's components: props, a map's sky and its route.
void registerCoursesComponents(eng::ComponentRegistry& registry);
