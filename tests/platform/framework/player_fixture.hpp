/*
 * Builds the smallest scene a first-person player can move in: box colliders placed by centre and
 * size, and a tagged object carrying the capsule, event handler and motor. makePlayer creates the
 * objects inside the caller's world and returns a bundle of plain pointers that own nothing, so a
 * rig is usable only while that world lives.
 */
#pragma once

// A floor and a first-person player (capsule, event handler, motor) to run for a while.

#include <gtest/gtest.h>

#include "platform/framework/camera.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/motor.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/field_values.hpp"
#include "support/world.hpp"

namespace fwtest {

struct PlayerRig {
    eng::GameObject* root = nullptr;
    eng::CharacterController* capsule = nullptr;
    eng::FPPlayerEventHandler* events = nullptr;
    eng::FPMotor* motor = nullptr;
    // Stays null unless makePlayer was asked for a camera.
    eng::FPCamera* camera = nullptr;
};

inline eng::BoxCollider& box(test::World& world, const char* name, eng::Vec3 centre, eng::Vec3 size) {
    auto& go = world.object(name, centre);
    auto& b = go.addComponent<eng::BoxCollider>();
    b.size = size;
    return b;
}

// Feet at `feet`; the capsule is 2 m tall with its centre 1 m above the feet.
inline PlayerRig makePlayer(test::World& world, eng::Vec3 feet, bool withCamera = false) {
    PlayerRig p;
    p.root = &world.object("Player", feet);
    p.root->tag = "Player";
    p.capsule = &p.root->addComponent<eng::CharacterController>();
    p.capsule->height = 2.f;
    p.capsule->radius = 0.4f;
    p.capsule->center = {0.f, 1.f, 0.f};
    p.events = &p.root->addComponent<eng::FPPlayerEventHandler>();
    p.motor = &p.root->addComponent<eng::FPMotor>();
    p.motor->addState("Run", eng::FieldValues::fromJson(R"({"MotorAcceleration": 0.35})"));
    if (withCamera) {
        // The offset is added to the feet, so feet at y 0.05 put the camera at 1.75, below the
        // capsule's top at 2.05.
        auto& cam = world.object("Camera", feet + eng::Vec3(0, 1.7f, 0), &p.root->transform());
        p.camera = &cam.addComponent<eng::FPCamera>();
    }
    return p;
}

// Leaves out y, so falling or jumping does not count: (3, 5, 4) gives 5.
inline float horizontalSpeed(eng::Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace fwtest
