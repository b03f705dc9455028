#pragma once

// A parkour player with a body: capsule, event handler, parkour controller, motor, camera,
// and under it one body model (Animator, HumanoidBody, ac_FPParkourBodyAnimator), in a world
// with a floor. The parkour state is set by hand, as each move would leave it.

#include <gtest/gtest.h>

#include <string>

#include "parkour/fp_parkour.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"
#include "player/humanoid_body.hpp"
#include "player/parkour_body_animator.hpp"
#include "support/world.hpp"

namespace pltest {

struct Player {
    eng::GameObject* root = nullptr;
    ac_FPParkourEventHandler* events = nullptr;
    ac_FPParkour* parkour = nullptr;
    eng::FPMotor* motor = nullptr;
    eng::FPCamera* camera = nullptr;
    eng::GameObject* body = nullptr;
    HumanoidBody* model = nullptr;
    ac_FPParkourBodyAnimator* animator = nullptr;
    eng::Animator* params = nullptr;

    // Turns the view to `yaw` (and `pitch`) degrees.
    void look(float yaw, float pitch = 0.f) const { camera->setRotation({pitch, yaw}); }
};

inline eng::BoxCollider& box(test::World& world, const std::string& name, eng::Vec3 centre, eng::Vec3 size) {
    auto& b = world.object(name, centre).addComponent<eng::BoxCollider>();
    b.size = size;
    return b;
}

inline Player makePlayer(test::World& world, const std::string& skin = "runner", eng::Vec3 feet = {0, 0, 0}) {
    Player p;
    eng::Scene::Batch batch(world.scene());
    box(world, "Floor", {0, -0.5f, 0}, {200, 1, 200});
    p.root = &world.object("Player", feet);
    p.root->tag = "Player";
    p.root->layer = 30;
    auto& capsule = p.root->addComponent<eng::CharacterController>();
    capsule.height = 2.f;
    capsule.radius = 0.4f;
    capsule.center = {0.f, 1.f, 0.f};
    p.events = &p.root->addComponent<ac_FPParkourEventHandler>();
    p.parkour = &p.root->addComponent<ac_FPParkour>();
    p.motor = &p.root->addComponent<eng::FPMotor>();
    p.root->addComponent<eng::AudioSource>().playOnAwake = false;
    auto& cam = world.object("Camera", feet + eng::Vec3(0, 1.7f, 0), &p.root->transform());
    p.camera = &cam.addComponent<eng::FPCamera>();
    p.body = &world.object("Body", feet, &p.root->transform());
    p.params = &p.body->addComponent<eng::Animator>();
    p.model = &p.body->addComponent<HumanoidBody>();
    p.model->skin = skin;
    p.animator = &p.body->addComponent<ac_FPParkourBodyAnimator>();
    return p;
}

}  // namespace pltest
