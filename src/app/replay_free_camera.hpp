#pragma once

// The replay viewer's free camera: a key switches it on and off; while it is on the world is
// drawn from a camera of its own that the mouse turns and W, A, S, D fly (Q down, E up, Shift
// faster), starting where the run's camera was. The run goes on beneath: nothing of the game
// reads this camera, so the replay plays as recorded.

#include <set>

#include "platform/core/math.hpp"
#include "platform/input/keys.hpp"
#include "platform/scene/object.hpp"

namespace eng {
class Engine;
class GameObject;
struct DeviceEvent;
}  // namespace eng

namespace app {

class ReplayFreeCamera {
  public:
    static constexpr eng::Key kToggleKey = eng::Key::F;
    float Speed = 8.f;              // metres a second
    float FastFactor = 4.f;         // with Shift held
    float DegreesPerPixel = 0.15f;  // mouse look

    // Keys held and mouse movement from the window (the toggle key switches it).
    void deviceEvent(eng::Engine& engine, const eng::DeviceEvent& e);
    void toggle(eng::Engine& engine);
    // Gone with a scene change too.
    bool active() const { return bool(m_camera); }
    eng::GameObject* camera() const { return m_camera.get(); }
    // Turns and moves the camera by what was looked and held over `seconds` of real time.
    void update(double seconds);

  private:
    eng::Handle<eng::GameObject> m_camera;
    std::set<eng::Key> m_held;
    eng::Vec2 m_look{0.f};  // pixels moved since the last update
    float m_pitch = 0.f, m_yaw = 0.f;
};

}  // namespace app
