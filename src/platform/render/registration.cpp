/*
 * Adds the render component types to a registry, each under its class name as text; a new type
 * needs its own add call.
 */
#include "platform/render/registration.hpp"

#include "platform/render/components.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/registry.hpp"

namespace eng {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.add<Light>("Light");
    registry.add<ParticleBurst>("ParticleBurst");
}

}  // namespace eng
