#include "menu/registration.hpp"

#include "platform/scene/registry.hpp"

void registerMenuComponents(eng::ComponentRegistry& registry) {
    (void)registry;
}
