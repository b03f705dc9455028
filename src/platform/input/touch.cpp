/*
 * Passes finger events on to the input state only when they fit the set of fingers that are down.
 * A down adds the finger, an up or cancel removes it, and a move or end for a finger not in the
 * set is dropped.
 */
#include "platform/input/touch.hpp"

#include <vector>

namespace eng {

void TouchMapping::touchDown(std::int64_t finger, Vec2 position) {
    // A second down for a finger already down is a move (some drivers repeat it).
    if (!m_down.insert(finger).second) {
        touchMove(finger, position);
        return;
    }
    m_state.touch({TouchEvent::Kind::Down, finger, position});
}

void TouchMapping::touchMove(std::int64_t finger, Vec2 position) {
    if (m_down.count(finger)) m_state.touch({TouchEvent::Kind::Move, finger, position});
}

void TouchMapping::touchUp(std::int64_t finger, Vec2 position) {
    if (m_down.erase(finger)) m_state.touch({TouchEvent::Kind::Up, finger, position});
}

void TouchMapping::touchCancel(std::int64_t finger) {
    if (m_down.erase(finger)) m_state.touch({TouchEvent::Kind::Cancel, finger, {0, 0}});
}

void TouchMapping::cancelAll() {
    // Copied first, because touchCancel erases from m_down and would invalidate the iterator of a
    // loop over it.
    const std::vector<std::int64_t> fingers(m_down.begin(), m_down.end());
    for (auto f : fingers)
        touchCancel(f);
}

}  // namespace eng
