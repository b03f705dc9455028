/*
 * Merges all connected controllers into one set of named buttons, axis levels and look movement.
 * Device events update a record per pad; sample() then reads the records through the binding
 * lists, writes the result to m_state and clears the press marks. Presses are stored apart from
 * held states, so a tap that starts and ends between two samples still counts.
 */
#include "platform/input/gamepad.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace eng {

GamepadMapping::GamepadMapping()
    : buttons(defaultButtons()), triggers(defaultTriggers()), sticks(defaultSticks()) {}

std::vector<GamepadButtonBinding> GamepadMapping::defaultButtons() {
    using B = GamepadButton;
    return {
        {B::A, "Jump"},       {B::A, "JumpJ"},           {B::B, "Crouch"},      {B::X, "Fun"},
        {B::Y, "Zoom"},       {B::LeftShoulder, "Zoom"}, {B::LeftStick, "Run"}, {B::RightShoulder, "Fun"},
        {B::Start, "Cancel"}, {B::Back, "Cancel"},       {B::A, "Submit"},
    };
}

std::vector<GamepadTriggerBinding> GamepadMapping::defaultTriggers() {
    return {{GamepadAxis::TriggerRight, "Run"}, {GamepadAxis::TriggerLeft, "Crouch"}};
}

std::vector<GamepadStickBinding> GamepadMapping::defaultSticks() {
    using A = GamepadAxis;
    return {
        {A::LeftX, "Horizontal", false, false},
        {A::LeftY, "Vertical", true, false},
        {A::RightX, "Mouse X", false, true},
        {A::RightY, "Mouse Y", true, true},
    };
}

void GamepadMapping::deviceAdded(int deviceId) {
    // A repeated announcement keeps the state the pad already has.
    if (m_pads.count(deviceId)) return;
    m_pads.emplace(deviceId, Pad{});
    Log::info("input", "game controller " + std::to_string(deviceId) + " connected");
}

void GamepadMapping::deviceRemoved(int deviceId) {
    // Dropping the record is enough to release its buttons, since sample() starts each bound name
    // as not held.
    if (m_pads.erase(deviceId))
        Log::info("input", "game controller " + std::to_string(deviceId) + " removed");
}

void GamepadMapping::buttonDown(int deviceId, GamepadButton button) {
    auto it = m_pads.find(deviceId);
    const int i = static_cast<int>(button);
    // Events from a pad that is gone (or never announced) must not leave buttons held.
    if (it == m_pads.end() || i < 0 || i >= kGamepadButtonCount) return;
    auto& b = it->second.buttons[static_cast<std::size_t>(i)];
    // A repeated down event while the button is held is not a new press.
    if (!b.held) b.pressed = true;
    b.held = true;
}

void GamepadMapping::buttonUp(int deviceId, GamepadButton button) {
    auto it = m_pads.find(deviceId);
    const int i = static_cast<int>(button);
    if (it == m_pads.end() || i < 0 || i >= kGamepadButtonCount) return;
    // The press mark stays set for the next sample, which is what saves a quick tap.
    it->second.buttons[static_cast<std::size_t>(i)].held = false;
}

void GamepadMapping::axisMotion(int deviceId, GamepadAxis axis, float value) {
    auto it = m_pads.find(deviceId);
    const int i = static_cast<int>(axis);
    // A NaN or infinite value is dropped and the last good one kept.
    if (it == m_pads.end() || i < 0 || i >= kGamepadAxisCount || !std::isfinite(value)) return;
    Pad& pad = it->second;
    const auto index = static_cast<std::size_t>(i);
    const bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
    value = trigger ? clamp(value, 0.f, 1.f) : clamp(value, -1.f, 1.f);
    // Only an upward crossing is a press: at threshold 0.5, going from 0.4 to 0.6 counts and 0.6
    // to 0.9 does not. The test needs the old value, so it comes before the store.
    if (trigger && value >= triggerThreshold && pad.axes[index] < triggerThreshold)
        pad.triggerPressed[index] = true;
    pad.axes[index] = value;
}

float GamepadMapping::normalizeAxis(std::int16_t raw) {
    // The raw range is -32768 to 32767, so each side has its own divisor to reach exactly -1 and
    // 1.
    return raw < 0 ? float(raw) / 32768.f : float(raw) / 32767.f;
}

std::vector<int> GamepadMapping::devices() const {
    std::vector<int> out;
    for (const auto& [id, pad] : m_pads)
        out.push_back(id);
    return out;
}

// Rescales between the two zones so the output grows from 0 without a jump: with 0.2 and 0.95, an
// input of 0.575 gives 0.375 / 0.75 = 0.5. If the outer zone is not above the dead zone,
// everything past the dead zone reads as full, which also avoids dividing by zero.
float GamepadMapping::shape(float v) const {
    const float magnitude = std::fabs(v);
    if (magnitude < deadZone) return 0.f;
    if (magnitude >= outerZone || outerZone <= deadZone) return v < 0 ? -1.f : 1.f;
    return (v < 0 ? -1.f : 1.f) * (magnitude - deadZone) / (outerZone - deadZone);
}

void GamepadMapping::sample(const Time& time) {
    auto& held = m_held;
    auto& levels = m_levels;
    held.clear();
    levels.clear();
    // Entering each bound name up front means it is written as released or 0 even when no pad is
    // connected.
    for (const auto& b : buttons)
        held[b.name];
    for (const auto& t : triggers)
        held[t.name];
    for (const auto& s : sticks)
        if (!s.look) levels[s.name];

    for (auto& [id, pad] : m_pads) {
        for (const auto& b : buttons) {
            const auto& state = pad.buttons[static_cast<std::size_t>(b.button)];
            auto& [h, p] = held[b.name];
            h = h || state.held;
            p = p || state.pressed;
        }
        for (const auto& t : triggers) {
            const auto index = static_cast<std::size_t>(t.trigger);
            auto& [h, p] = held[t.name];
            h = h || pad.axes[index] >= triggerThreshold;
            p = p || pad.triggerPressed[index];
        }
        for (const auto& s : sticks) {
            float v = shape(pad.axes[static_cast<std::size_t>(s.axis)]);
            if (s.invert) v = -v;
            if (s.look) {
                // Deflection is a rate here: a full push at 60 per second adds 1.2 in a 0.02 s
                // frame. Unscaled time keeps the look speed steady when the time scale changes.
                m_state.addDelta(s.name, v * lookSpeed * time.unscaledDeltaTime());
            } else {
                float& level = levels[s.name];
                // The strongest push wins across pads: 0.3 and -0.8 give -0.8. Adding them could
                // leave the -1..1 range.
                if (std::fabs(v) > std::fabs(level)) level = v;
            }
        }
        if (dpadMoves) {
            auto held = [&](GamepadButton b) {
                return pad.buttons[static_cast<std::size_t>(b)].held ? 1.f : 0.f;
            };
            // Opposite directions held together cancel to 0.
            const float vertical = held(GamepadButton::DpadUp) - held(GamepadButton::DpadDown);
            const float horizontal = held(GamepadButton::DpadRight) - held(GamepadButton::DpadLeft);
            // These two names are fixed, whatever the stick bindings say, and the d-pad replaces a
            // stick's level only when it is larger.
            float& v = levels["Vertical"];
            float& h = levels["Horizontal"];
            if (std::fabs(vertical) > std::fabs(v)) v = vertical;
            if (std::fabs(horizontal) > std::fabs(h)) h = horizontal;
        }
        // Cleared only after all bindings are read, because one button can feed several names, as
        // A does for "Jump", "JumpJ" and "Submit".
        for (auto& b : pad.buttons)
            b.pressed = false;
        pad.triggerPressed.fill(false);
    }
    for (const auto& [name, hp] : held) {
        m_state.setButton(name, hp.first);
        // Reported separately, since a button already let go has a held state of false by now.
        if (hp.second) m_state.notePress(name);
    }
    for (const auto& [name, v] : levels)
        m_state.setAxis(name, v);
}

}  // namespace eng
