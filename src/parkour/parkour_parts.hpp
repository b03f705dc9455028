#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "parkour/parkour_event_handler.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/routine.hpp"
#include "platform/scene/trace.hpp"

namespace eng {
class Input;
class FootstepManager;
}  // namespace eng

// Layers the wall-run sphere test and the ledge probe look at: all but 2 (ignore raycast), 4,
// 22, 23, 27, 29 and 30. The player prefabs sit on layer 30, so the player's own capsule never
// counts as a wall nearby.
inline constexpr eng::LayerMask kParkourProbeLayers = 0x973fffebu;

// Jump impulses are divided by the time scale so slow motion jumps as high. While paused
// (scale 0) the impulse is the unscaled one rather than infinite.
inline float perTimeScale(float force, float scale) {
    return scale > 0.f ? force / scale : force;
}

// The player's parts every move works through (capsule, motor, camera, event handler) and the
// few things the moves share: the view angles last saved, and the jump press a physics step
// is still owed. Owned by the parkour controller, which is the component the moves' routines
// and timers belong to.
class ParkourParts {
  public:
    explicit ParkourParts(eng::Component& owner) : m_owner(owner) {}
    ParkourParts(const ParkourParts&) = delete;
    ParkourParts& operator=(const ParkourParts&) = delete;

    // Finds the parts under the player's root (at creation).
    void find();
    // Without the event handler and the motor the moves cannot work; the player just walks.
    bool ready() const { return m_Events && m_Motor; }

    ac_FPParkourEventHandler& events() const { return *m_Events; }
    ac_FPParkourEventHandler* eventsOrNull() const { return m_Events.get(); }
    eng::FPMotor& motor() const { return *m_Motor; }
    eng::FPCamera* camera() const { return m_Camera.get(); }
    eng::FootstepManager* footsteps() const { return m_Footsteps.get(); }
    // The controller's own object (the player).
    eng::Transform& transform() const;
    eng::Component& owner() const { return m_owner; }

    bool onGround() const;
    double now() const;
    float deltaTime() const;
    float timeScale() const;
    float speed() const;        // m/s
    float groundSpeed() const;  // m/s along the ground (the vertical part left out)
    // The velocity in the motor's frame: x right, y up, z forward.
    eng::Vec3 localVelocity() const;
    eng::Input& input() const;
    eng::PhysicsWorld& physics() const;
    float capsuleHeight() const;
    float capsuleRadius() const;
    eng::Vec3 rootPosition() const;
    // A point `heightShare` of the capsule's height above the root (0.8: chest height).
    eng::Vec3 chestOrigin(float heightShare) const;
    float gravityY() const;

    // The camera's own current pitch and yaw, made its new resting rotation.
    void cameraHoldCurrentRotation() const;
    // Yaw range around an absolute yaw, written in the camera's terms.
    void cameraLimitYaw(float yaw, float halfRange) const;
    void setDefaultState() const;
    void setAllowGameplay(bool allow) const;
    void setAllowLook(bool allow) const;
    // A "parkour" trace line with the player's position, for scripted runs and bug reports.
    void note(std::string_view what, std::vector<eng::Trace::Field> extra = {}) const;
    // Runs `fn` through the framework's timers after `delay` scaled seconds.
    void after(double delay, std::function<void()> fn) const;
    eng::RoutineId startRoutine(eng::Routine routine) const;
    void stopRoutine(eng::RoutineId id) const;

    // View angles (pitch, yaw) saved when a slide starts or stops, a hang or climb begins, or
    // the character drops off a ledge; the slide's and the hang's yaw windows centre on it.
    eng::Vec2 m_CachedRotation{0.f};
    // A jump press seen by a frame, kept until a physics step has looked at it: frames and
    // steps do not pair up one to one, and a press must not fall between them.
    bool jumpPressedForStep = false;

  private:
    eng::Component& m_owner;
    eng::Handle<eng::CharacterController> m_Capsule;
    eng::Handle<eng::FPMotor> m_Motor;
    eng::Handle<eng::FPCamera> m_Camera;
    eng::Handle<ac_FPParkourEventHandler> m_Events;
    eng::Handle<eng::FootstepManager> m_Footsteps;
};
