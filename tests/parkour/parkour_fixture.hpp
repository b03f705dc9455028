#pragma once

// A parkour player (capsule, event handler, parkour controller, motor, camera) in a small
// world of boxes, to stand next to a wall or a ledge and watch the activities and flags.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parkour/fp_parkour.hpp"
#include "parkour/fp_parkour_mobile.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/field_values.hpp"
#include "platform/scene/game_object.hpp"
#include "support/world.hpp"

namespace pktest {

// Reads the roll spring's speed, which the wall-run tilt pushes.
class ProbeCamera : public eng::FPCamera {
  public:
    float rollVelocity() const { return m_rollVelocity; }
};

inline constexpr int kPlayerLayer = 30;  // outside the probe layers, as in the prefab

struct Rig {
    eng::GameObject* root = nullptr;
    eng::CharacterController* capsule = nullptr;
    ac_FPParkourEventHandler* events = nullptr;
    ac_FPParkour* parkour = nullptr;
    eng::FPMotor* motor = nullptr;
    ProbeCamera* camera = nullptr;
};

enum class Variant { Base, Mobile };

// Feet at `feet`, facing +z; the capsule is 2 m tall, radius 0.4, centre 1 m above the feet.
// `configure` runs before the components wake, so it can change any tuning value.
inline Rig makeRig(test::World& world, eng::Vec3 feet, Variant variant = Variant::Base,
                   const std::function<void(ac_FPParkour&)>& configure = {}) {
    Rig r;
    eng::Scene::Batch batch(world.scene());
    r.root = &world.object("Player", feet);
    r.root->tag = "Player";
    r.root->layer = kPlayerLayer;
    r.capsule = &r.root->addComponent<eng::CharacterController>();
    r.capsule->height = 2.f;
    r.capsule->radius = 0.4f;
    r.capsule->center = {0.f, 1.f, 0.f};
    r.events = &r.root->addComponent<ac_FPParkourEventHandler>();
    if (variant == Variant::Mobile)
        r.parkour = &r.root->addComponent<ac_FPParkourMobile>();
    else
        r.parkour = &r.root->addComponent<ac_FPParkour>();
    r.motor = &r.root->addComponent<eng::FPMotor>();
    r.motor->addState("Run", eng::FieldValues::fromJson(R"({"MotorAcceleration": 0.35})"));
    r.motor->addState("WallRun", eng::FieldValues::fromJson(
                                     R"({"MotorAcceleration": 0.3, "PhysicsGravityModifier": 0.08})"));
    r.motor->addState("WallHang", eng::FieldValues::fromJson(R"({"PhysicsGravityModifier": 0.0})"));
    r.motor->addState("LedgeGrab", eng::FieldValues::fromJson(R"({"PhysicsGravityModifier": 0.0})"));
    // Gameplay input on or off, as the framework's input component keeps it (tests drive the
    // move vector themselves, so that component is left out).
    auto allow = std::make_shared<bool>(true);
    r.events->InputAllowGameplay.provide(
        {}, [allow] { return *allow; }, [allow](const bool& v) { *allow = v; });
    auto& cam = world.object("Camera", feet + eng::Vec3(0, 1.7f, 0), &r.root->transform());
    r.camera = &cam.addComponent<ProbeCamera>();
    if (configure) configure(*r.parkour);
    return r;
}

inline eng::BoxCollider& box(test::World& world, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                             const std::string& tag = "Untagged") {
    auto& go = world.object(name, centre);
    go.tag = tag;
    auto& b = go.addComponent<eng::BoxCollider>();
    b.size = size;
    return b;
}

inline void floor(test::World& world) {
    box(world, "Floor", {0, -0.5f, 0}, {400, 1, 400});
}

// Puts the motor in a given contact state and velocity without stepping it.
inline void setMotion(Rig& r, bool grounded, eng::Vec3 velocity = eng::Vec3(0.f)) {
    eng::MotorState s = r.motor->saveState();
    s.grounded = grounded;
    s.velocity = velocity;
    r.motor->restoreState(s);
}

// A probe hit on a collider with the given normal (an empty hit when collider is null).
inline eng::RaycastHit hitOn(eng::Collider* collider, eng::Vec3 normal, eng::Vec3 point = eng::Vec3(0.f)) {
    eng::RaycastHit h;
    h.collider.reset(collider);
    h.normal = normal;
    h.point = point;
    return h;
}

inline eng::ScriptedInput& script(test::World& world) {
    return world.engine().service<eng::Input>().scripted();
}

// Records activity starts and stops from the trace, in order ("+WallRun", "-WallRun").
class ActivityLog {
  public:
    explicit ActivityLog(eng::Engine& engine) : m_engine(engine) {
        m_id = engine.trace().addListener([this](const std::string& line) {
            for (const char* kind : {"activity_start", "activity_stop"}) {
                if (line.find(std::string("\"") + kind + "\"") == std::string::npos) continue;
                const auto at = line.find("\"name\":\"");
                if (at == std::string::npos) continue;
                const auto from = at + 8;
                const std::string name = line.substr(from, line.find('"', from) - from);
                entries.push_back((std::string(kind) == "activity_start" ? "+" : "-") + name);
            }
        });
    }
    ~ActivityLog() { m_engine.trace().removeListener(m_id); }
    std::vector<std::string> entries;
    int count(const std::string& entry) const {
        int n = 0;
        for (auto& e : entries)
            n += e == entry;
        return n;
    }

  private:
    eng::Engine& m_engine;
    int m_id = 0;
};

}  // namespace pktest
