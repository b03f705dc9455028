#pragma once

// Everything game code needs from the collision world: colliders, queries, triggers and
// the character controller.
//
//     auto& physics = engine().service<eng::PhysicsWorld>();
//     if (auto hit = physics.raycast(origin, direction, 2.f, eng::kDefaultRaycastLayers)) ...

#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
