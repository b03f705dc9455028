/*
 * Holds what one input source reports between two samples. Held flags, axis levels and the pointer
 * position persist until they are written again, while press marks, deltas, touch events and the
 * pointer-moved flag build up until clearSample() drops them. The order is therefore write, read,
 * clear: clearing before the read would lose a tap that began and ended within one frame.
 */
#include "platform/input/input_source.hpp"

#include <cmath>

namespace eng {

void SourceState::setButton(std::string_view name, bool held) {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) {
        // Releasing a name that has no entry adds none, since a missing name already reads as up.
        if (!held) return;
        it = m_buttons.emplace(std::string(name), Button{}).first;
    }
    // Only the change from up to down marks a press, so repeated reports of a held button add
    // none. Down then up within one sample ends as held = false, pressed = true.
    if (held && !it->second.held) it->second.pressed = true;
    it->second.held = held;
}

void SourceState::notePress(std::string_view name) {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) it = m_buttons.emplace(std::string(name), Button{}).first;
    // Leaves held alone, for a press that was already over when the caller looked.
    it->second.pressed = true;
}

bool SourceState::button(std::string_view name) const {
    auto it = m_buttons.find(name);
    return it != m_buttons.end() && it->second.held;
}

void SourceState::setAxis(std::string_view name, float value) {
    // Tested before the clamp, so an infinite value rests at 0 instead of pinning the axis at 1 or
    // -1.
    if (!std::isfinite(value)) value = 0.f;
    value = clamp(value, -1.f, 1.f);
    auto it = m_axes.find(name);
    if (it == m_axes.end())
        m_axes.emplace(std::string(name), value);
    else
        it->second = value;
}

float SourceState::axis(std::string_view name) const {
    auto it = m_axes.find(name);
    return it == m_axes.end() ? 0.f : it->second;
}

void SourceState::addDelta(std::string_view name, float amount) {
    if (!std::isfinite(amount)) return;
    auto it = m_deltas.find(name);
    if (it == m_deltas.end())
        m_deltas.emplace(std::string(name), amount);
    else
        it->second += amount;
}

void SourceState::setKey(Key key, bool held) {
    const int i = static_cast<int>(key);
    // Value 0 is Key::Unknown, which is refused along with anything outside the array.
    if (i <= 0 || i >= kKeyCount) return;
    Button& b = m_keys[static_cast<std::size_t>(i)];
    if (held && !b.held) b.pressed = true;
    b.held = held;
    m_keysUsed = true;
}

bool SourceState::key(Key key) const {
    const int i = static_cast<int>(key);
    if (i <= 0 || i >= kKeyCount) return false;
    return m_keys[static_cast<std::size_t>(i)].held;
}

void SourceState::setPointerPosition(Vec2 referencePosition) {
    if (!std::isfinite(referencePosition.x) || !std::isfinite(referencePosition.y)) return;
    m_pointer = referencePosition;
    m_pointerMoved = true;
}

void SourceState::setPointerButton(MouseButton button, bool held) {
    const int i = static_cast<int>(button);
    if (i < 0 || i >= kMouseButtonCount) return;
    Button& b = m_pointerButtons[static_cast<std::size_t>(i)];
    if (held && !b.held) b.pressed = true;
    b.held = held;
}

void SourceState::releaseAll() {
    // Only levels are reset. Press marks, deltas and queued touch events stay until clearSample(),
    // so a press made just before the release still reaches the reader.
    for (auto& [name, b] : m_buttons)
        b.held = false;
    for (auto& [name, v] : m_axes)
        v = 0.f;
    for (auto& k : m_keys)
        k.held = false;
    for (auto& b : m_pointerButtons)
        b.held = false;
}

void SourceState::clearSample() {
    for (auto& [name, b] : m_buttons)
        b.pressed = false;
    if (m_keysUsed)
        for (auto& k : m_keys)
            k.pressed = false;
    for (auto& b : m_pointerButtons)
        b.pressed = false;
    m_deltas.clear();
    m_touchEvents.clear();
    m_pointerMoved = false;
}

}  // namespace eng
