#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/game_object.hpp"
#include "support/world.hpp"

namespace physics_test {

using eng::Vec3;

// A world with helpers to lay out level geometry in code.
class PhysicsFixture : public ::testing::Test {
  protected:
    test::World world;
    eng::PhysicsWorld& physics() { return world.engine().service<eng::PhysicsWorld>(); }

    eng::BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, int layer = 0,
                          bool trigger = false, Vec3 eulerDegrees = Vec3(0.f)) {
        auto& o = world.object(name, position);
        o.layer = layer;
        o.transform().setEulerAngles(eulerDegrees);
        auto& b = o.addComponent<eng::BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    eng::BoxCollider& floor(Vec3 centreTop = Vec3(0.f), Vec3 size = Vec3(40.f, 1.f, 40.f)) {
        return box("Floor", centreTop - Vec3(0.f, size.y * 0.5f, 0.f), size);
    }
    // A ramp rising toward +x at `degrees`, its top surface passing through `foot` at x = foot.x.
    eng::BoxCollider& ramp(float degrees, Vec3 foot, float length = 20.f) {
        const float a = degrees * eng::kDeg2Rad;
        // Box rotated about z: +x rises for a positive angle turning +x toward +y.
        const Vec3 up(-std::sin(a), std::cos(a), 0.f);
        const Vec3 along(std::cos(a), std::sin(a), 0.f);
        const Vec3 centre = foot + along * (length * 0.5f) - up * 0.5f;
        auto& o = world.object("Ramp", centre);
        o.transform().setRotation(eng::angleAxis(degrees, eng::axis::forward));
        auto& b = o.addComponent<eng::BoxCollider>();
        b.size = Vec3(length, 1.f, 10.f);
        return b;
    }
    eng::CharacterController& character(Vec3 feet, float height = 2.f, float radius = 0.5f) {
        auto& o = world.object("Player", feet);
        auto& cc = o.addComponent<eng::CharacterController>();
        cc.height = height;
        cc.radius = radius;
        cc.center = Vec3(0.f, height * 0.5f, 0.f);
        return cc;
    }
    // Runs `steps` fixed steps, each moving the character by `perStep` (metres) plus the
    // fall speed gravity has built up, the way a motor does.
    void walk(eng::CharacterController& cc, Vec3 perStep, int steps, bool gravity = true) {
        for (int i = 0; i < steps; ++i) {
            if (gravity) m_fall = cc.isGrounded() ? -0.05f : m_fall - 9.81f * 0.02f * 0.02f;
            cc.move(perStep + Vec3(0.f, gravity ? m_fall : 0.f, 0.f));
            world.steps(1);
        }
    }
    float m_fall = 0.f;
};

// Records what the engine tells a component.
struct Recorder : eng::Component {
    std::vector<std::string> events;
    std::vector<eng::ControllerHit> hits;
    void onTriggerEnter(eng::Collider& c) override { events.push_back("enter " + c.gameObject().name); }
    void onTriggerStay(eng::Collider& c) override { events.push_back("stay " + c.gameObject().name); }
    void onTriggerExit(eng::Collider& c) override { events.push_back("exit " + c.gameObject().name); }
    void onControllerColliderHit(const eng::ControllerHit& h) override { hits.push_back(h); }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : events)
            n += x == e;
        return n;
    }
};

inline void expectNear(Vec3 a, Vec3 b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace physics_test
