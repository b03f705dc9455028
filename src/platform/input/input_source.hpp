#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/reference_resolution.hpp"
#include "platform/input/keys.hpp"

namespace eng {

class Time;

struct TouchEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    std::int64_t id = 0;  // the device's finger id; the input service assigns the finger ids games see
    Vec2 position{0, 0};  // reference coordinates (1280x720, origin top left, y down)
};

// What one input source says this frame: named buttons, axes, raw keys, the pointer and touch
// events. Sources write into it as their devices report; the input service reads every
// source's state once a frame (frame step 2) and then clears the per-sample parts.
class SourceState {
  public:
    struct Button {
        bool held = false;
        // Went down since the last sample, even if it has gone up again since: a tap shorter
        // than a frame still counts as one press.
        bool pressed = false;
    };

    // Named buttons ("Jump", "Run"...).
    void setButton(std::string_view name, bool held);
    void notePress(std::string_view name);
    bool button(std::string_view name) const;

    // Axes that hold a level ("Vertical", "Horizontal"), clamped to -1..1.
    void setAxis(std::string_view name, float value);
    float axis(std::string_view name) const;
    // Axes that report movement ("Mouse X", "Mouse Y"): summed until the next sample.
    void addDelta(std::string_view name, float amount);

    void setKey(Key key, bool held);
    bool key(Key key) const;

    void setPointerPosition(Vec2 referencePosition);
    void setPointerButton(MouseButton button, bool held);

    void touch(const TouchEvent& event) { m_touchEvents.push_back(event); }

    // Everything up and every axis at rest (a device unplugged, the window losing focus).
    void releaseAll();

    // --- read by the input service ---
    const std::map<std::string, Button, std::less<>>& buttons() const { return m_buttons; }
    const std::map<std::string, float, std::less<>>& axes() const { return m_axes; }
    const std::map<std::string, float, std::less<>>& deltas() const { return m_deltas; }
    const std::array<Button, kKeyCount>& keys() const { return m_keys; }
    // False while no key has ever been set (most sources have no keys): all of them are up.
    bool keysUsed() const { return m_keysUsed; }
    const std::array<Button, kMouseButtonCount>& pointerButtons() const { return m_pointerButtons; }
    std::optional<Vec2> pointerMovedTo() const {
        return m_pointerMoved ? std::optional<Vec2>(m_pointer) : std::nullopt;
    }
    const std::vector<TouchEvent>& touchEvents() const { return m_touchEvents; }
    // After a sample: press marks, movement and touch events start afresh.
    void clearSample();

  private:
    std::map<std::string, Button, std::less<>> m_buttons;
    std::map<std::string, float, std::less<>> m_axes;
    std::map<std::string, float, std::less<>> m_deltas;
    std::array<Button, kKeyCount> m_keys{};
    bool m_keysUsed = false;
    std::array<Button, kMouseButtonCount> m_pointerButtons{};
    Vec2 m_pointer{0, 0};
    bool m_pointerMoved = false;
    std::vector<TouchEvent> m_touchEvents;
};

// One source of input merged into the input service: a device mapping, the scripted source,
// the on-screen controls.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Frame step 2, just before the service reads `state()`: bring the source up to this frame.
    virtual void sample(const Time& time) { (void)time; }
    SourceState& state() { return m_state; }
    const SourceState& state() const { return m_state; }

    // A disabled source contributes nothing (its buttons read as released).
    bool enabled = true;

  protected:
    SourceState m_state;
};

}  // namespace eng
