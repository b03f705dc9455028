#pragma once

namespace eng {
class ComponentRegistry;
}

namespace test {

// Defined by each test program (its folder's registration_fixture.cpp): the component types
// the folder's scenes and dumps name.
void registerComponents(eng::ComponentRegistry& registry);

}  // namespace test
