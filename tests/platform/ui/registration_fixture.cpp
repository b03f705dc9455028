/*
 * Registers the render components, then the UI components, in the given registry.
 */
#include "support/registration.hpp"

#include "platform/render/registration.hpp"
#include "platform/ui/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerRenderComponents(registry);
    eng::registerUiComponents(registry);
}
