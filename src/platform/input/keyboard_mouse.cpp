/*
 * Turns window events into one source's state in two stages. The event methods write raw keys,
 * mouse buttons, pointer, movement and the emulated touch into m_state as they happen, and
 * sample() then derives the named buttons and axes from the raw keys and buttons through the
 * binding lists. sample() has to run before the state's press marks are cleared, or a tap between
 * two frames would never reach its named button.
 */
#include "platform/input/keyboard_mouse.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace eng {

KeyboardMouseMapping::KeyboardMouseMapping() : buttons(defaultButtons()), axes(defaultAxes()) {}

std::vector<ButtonBinding> KeyboardMouseMapping::defaultButtons() {
    // One key may feed several names, as Space does here, and one name may list several keys.
    return {
        {"Jump", {Key::Space}, {}},
        // The test variant of the first-person input jumps on its own button.
        {"JumpJ", {Key::Space}, {}},
        {"Run", {Key::LeftShift, Key::RightShift}, {}},
        {"Fun", {Key::E}, {}},
        {"Crouch", {Key::C, Key::LeftCtrl, Key::RightCtrl}, {}},
        {"Zoom", {Key::Q}, {MouseButton::Right}},
        {"Cancel", {Key::Escape, Key::Back}, {}},
        {"Submit", {Key::Return}, {}},
        {"Fire1", {}, {MouseButton::Left}},
    };
}

std::vector<KeyAxisBinding> KeyboardMouseMapping::defaultAxes() {
    return {
        {"Vertical", {Key::W, Key::Up}, {Key::S, Key::Down}},
        {"Horizontal", {Key::D, Key::Right}, {Key::A, Key::Left}},
    };
}

void KeyboardMouseMapping::keyDown(Key key) {
    m_state.setKey(key, true);
}
void KeyboardMouseMapping::keyUp(Key key) {
    m_state.setKey(key, false);
}

Vec2 KeyboardMouseMapping::toReference(Vec2 pixels) const {
    // Scales each component by reference over window size: in a 640x360 window, pixel (320, 180)
    // becomes (640, 360).
    return pixels * kReferenceResolution / m_windowSize;
}

void KeyboardMouseMapping::setWindowSize(Vec2 pixels) {
    // A size below one pixel, as a minimised window may report, keeps the previous one, so
    // toReference() never divides by zero.
    if (pixels.x >= 1.f && pixels.y >= 1.f) m_windowSize = pixels;
}

void KeyboardMouseMapping::mouseMotion(Vec2 position, Vec2 delta) {
    // Kept as a member because the button and focus events bring no position of their own; their
    // touch events use this one.
    m_position = toReference(position);
    m_state.setPointerPosition(m_position);
    // Screen y grows downward; looking up is a positive "Mouse Y".
    m_state.addDelta("Mouse X", delta.x * mouseSensitivity);
    // At the default sensitivity of 0.1, a motion of 20 pixels up (delta.y = -20) adds +2.
    m_state.addDelta("Mouse Y", -delta.y * mouseSensitivity);
    if (m_mouseTouchActive) m_state.touch({TouchEvent::Kind::Move, kMouseTouchId, m_position});
}

void KeyboardMouseMapping::mouseButtonDown(MouseButton button) {
    m_state.setPointerButton(button, true);
    if (button == MouseButton::Left && emulateTouch && !m_mouseTouchActive) {
        m_mouseTouchActive = true;
        m_state.touch({TouchEvent::Kind::Down, kMouseTouchId, m_position});
    }
}

void KeyboardMouseMapping::mouseButtonUp(MouseButton button) {
    m_state.setPointerButton(button, false);
    // Tests the running touch, not emulateTouch, so a touch begun before emulation was switched
    // off still gets its Up.
    if (button == MouseButton::Left && m_mouseTouchActive) {
        m_mouseTouchActive = false;
        m_state.touch({TouchEvent::Kind::Up, kMouseTouchId, m_position});
    }
}

void KeyboardMouseMapping::mouseWheel(float steps) {
    m_state.addDelta("Mouse ScrollWheel", steps);
}

void KeyboardMouseMapping::focusLost() {
    m_state.releaseAll();
    if (m_mouseTouchActive) {
        m_mouseTouchActive = false;
        // Ends the touch as Cancel rather than Up, so losing focus does not read as a finished
        // tap.
        m_state.touch({TouchEvent::Kind::Cancel, kMouseTouchId, m_position});
    }
}

void KeyboardMouseMapping::sample(const Time&) {
    const auto& keys = m_state.keys();
    const auto& mouse = m_state.pointerButtons();
    auto keyAt = [&](Key k) -> const SourceState::Button& { return keys[static_cast<std::size_t>(k)]; };
    // Several bindings may name the same button; it is held while any of them is.
    auto& merged = m_merged;
    merged.clear();
    for (const auto& binding : buttons) {
        auto& [held, pressed] = merged[binding.name];
        for (Key k : binding.keys) {
            // Neither value is a real key, and Count would index one past the end of the key
            // array.
            if (k == Key::Unknown || k == Key::Count) continue;
            held = held || keyAt(k).held;
            pressed = pressed || keyAt(k).pressed;
        }
        for (MouseButton b : binding.mouseButtons) {
            const auto& state = mouse[static_cast<std::size_t>(b)];
            held = held || state.held;
            pressed = pressed || state.pressed;
        }
    }
    // Written only after all bindings are merged. Setting the state per binding would let a later
    // one whose keys are up release a button that an earlier one holds.
    for (const auto& [name, hp] : merged) {
        m_state.setButton(name, hp.first);
        // A tap that is already over has held = false, from which setButton() marks no press.
        if (hp.second) m_state.notePress(name);
    }
    auto anyHeld = [&](const std::vector<Key>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](Key k) { return k != Key::Unknown && k != Key::Count && keyAt(k).held; });
    };
    // W and Up together still give 1, W and S together give 1 - 1 = 0, and no key gives 0.
    for (const auto& axis : axes)
        m_state.setAxis(axis.name,
                        (anyHeld(axis.positive) ? 1.f : 0.f) - (anyHeld(axis.negative) ? 1.f : 0.f));
}

}  // namespace eng
