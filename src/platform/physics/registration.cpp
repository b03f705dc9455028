/*
 * Adds the character controller and the four concrete collider types to the component registry,
 * each under a string that is the same as its class name.
 */
#include "platform/physics/registration.hpp"

#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/registry.hpp"

namespace eng {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<CharacterController>("CharacterController");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
}

}  // namespace eng
