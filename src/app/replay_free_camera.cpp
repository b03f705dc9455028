/*
 * Adds a second camera to the scene being replayed and flies it from raw device events.
 * deviceEvent gathers the held keys and the mouse movement, and update turns what has gathered
 * into rotation and position. toggle creates or destroys the camera object; the handle to it is
 * also the on/off state, so update does nothing while it is empty.
 */
#include "app/replay_free_camera.hpp"

#include <cmath>

#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/window/device_events.hpp"

namespace app {

void ReplayFreeCamera::deviceEvent(eng::Engine& engine, const eng::DeviceEvent& e) {
    using T = eng::DeviceEventType;
    switch (e.type) {
        case T::KeyDown:
            // Key repeats are ignored, or holding the key would switch the camera on and off in
            // turn.
            if (e.key == kToggleKey && !e.repeat) toggle(engine);
            m_held.insert(e.key);
            break;
        case T::KeyUp:
            m_held.erase(e.key);
            break;
        case T::MouseMove:
            if (active()) m_look += e.delta;
            break;
        case T::FocusLost:
            // A key released while another window has the focus may send no KeyUp, and the camera
            // would fly on by itself.
            m_held.clear();
            break;
        default:
            break;
    }
}

void ReplayFreeCamera::toggle(eng::Engine& engine) {
    if (eng::GameObject* c = m_camera.get()) {
        engine.scene().destroy(*c);
        m_camera.reset();
        return;
    }
    // Looked up before the new camera gets its tag, so that the lookup cannot find the new one.
    const eng::Camera* run = eng::Camera::main(engine.scene());
    eng::GameObject& o = engine.scene().createObject("ReplayFreeCamera");
    // Drawn with before every other camera (the renderer takes the lowest depth of those so
    // tagged); nothing of the game looks for cameras, so the run is not touched.
    o.tag = "MainCamera";
    auto& cam = o.addComponent<eng::Camera>();
    cam.depth = -1000.f;
    if (run) {
        cam.fieldOfView = run->fieldOfView;
        cam.farClipPlane = run->farClipPlane;
        cam.fogDensity = run->fogDensity;
        o.transform().setPosition(run->transform().position());
        const eng::Vec3 f = run->transform().forward();
        // Only the direction is taken over, not the roll: a forward of (1, 0, 0) gives yaw 90 and
        // pitch 0. The clamp keeps a rounding error just past 1 from making asin return NaN.
        m_yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
        m_pitch = -std::asin(eng::clamp(f.y, -1.f, 1.f)) * eng::kRad2Deg;
    }
    o.transform().setRotation(eng::euler(m_pitch, m_yaw, 0.f));
    m_look = eng::Vec2(0.f);
    m_camera.reset(&o);
}

void ReplayFreeCamera::update(double seconds) {
    eng::GameObject* o = m_camera.get();
    if (!o) return;
    m_yaw += m_look.x * DegreesPerPixel;
    // Stopping at 89 degrees keeps the view from tipping over the vertical. At 0.15 degrees a
    // pixel, 100 pixels turn it by 15.
    m_pitch = eng::clamp(m_pitch + m_look.y * DegreesPerPixel, -89.f, 89.f);
    m_look = eng::Vec2(0.f);
    eng::Transform& t = o->transform();
    t.setRotation(eng::euler(m_pitch, m_yaw, 0.f));
    auto held = [&](eng::Key k) { return m_held.count(k) ? 1.f : 0.f; };
    using K = eng::Key;
    const eng::Vec3 move = t.forward() * (held(K::W) - held(K::S)) + t.right() * (held(K::D) - held(K::A)) +
                           eng::axis::up * (held(K::E) - held(K::Q));
    // Nothing held, or opposite keys cancelling out: the division by the length below needs a move
    // that is not zero.
    if (eng::sqrMagnitude(move) == 0.f) return;
    const float fast = held(K::LeftShift) + held(K::RightShift) > 0.f ? FastFactor : 1.f;
    // Scaled to length 1 first, so W and D together fly no faster than W alone: 8 metres a second,
    // 32 with Shift.
    t.setPosition(t.position() + move * (1.f / eng::magnitude(move)) * (Speed * fast * float(seconds)));
}

}  // namespace app
