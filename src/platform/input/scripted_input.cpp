#include "platform/input/scripted_input.hpp"

#include <algorithm>

#include "platform/core/time.hpp"

namespace eng {

void ScriptedInput::look(Vec2 delta) {
    m_state.addDelta("Mouse X", delta.x);
    m_state.addDelta("Mouse Y", delta.y);
}

void ScriptedInput::tap(Vec2 position) {
    const std::int64_t id = m_nextTapId++;
    m_state.touch({TouchEvent::Kind::Down, id, position});
    m_state.touch({TouchEvent::Kind::Up, id, position});
}

void ScriptedInput::clear() {
    m_state.releaseAll();
    m_scheduled.clear();
    m_next = 0;
}

void ScriptedInput::dropApplied() {
    m_scheduled.erase(m_scheduled.begin(), m_scheduled.begin() + static_cast<std::ptrdiff_t>(m_next));
    m_next = 0;
}

void ScriptedInput::apply(const ScriptedAction& a) {
    using K = ScriptedAction::Kind;
    switch (a.kind) {
        case K::Press:
            press(a.name);
            break;
        case K::Release:
            release(a.name);
            break;
        case K::Axis:
            setAxis(a.name, a.value);
            break;
        case K::Look:
            look(a.vector);
            break;
        case K::Tap:
            tap(a.vector);
            break;
        case K::PressKey:
            pressKey(a.key);
            break;
        case K::ReleaseKey:
            releaseKey(a.key);
            break;
        case K::TouchDown:
            touchDown(a.touchId, a.vector);
            break;
        case K::TouchMove:
            touchMove(a.touchId, a.vector);
            break;
        case K::TouchUp:
            touchUp(a.touchId, a.vector);
            break;
        case K::TouchCancel:
            touchCancel(a.touchId);
            break;
    }
}

void ScriptedInput::schedule(ScriptedAction action) {
    dropApplied();
    auto at = std::upper_bound(m_scheduled.begin(), m_scheduled.end(), action.time,
                               [](double t, const ScriptedAction& a) { return t < a.time; });
    m_scheduled.insert(at, std::move(action));
}

void ScriptedInput::schedule(const std::vector<ScriptedAction>& actions) {
    // Each action goes after those already scheduled for the same time, as schedule(action)
    // puts it: sort the batch (stably) and merge it in, instead of one insertion each.
    dropApplied();
    const auto byTime = [](const ScriptedAction& a, const ScriptedAction& b) { return a.time < b.time; };
    const auto middle = static_cast<std::ptrdiff_t>(m_scheduled.size());
    m_scheduled.insert(m_scheduled.end(), actions.begin(), actions.end());
    std::stable_sort(m_scheduled.begin() + middle, m_scheduled.end(), byTime);
    std::inplace_merge(m_scheduled.begin(), m_scheduled.begin() + middle, m_scheduled.end(), byTime);
}

void ScriptedInput::sample(const Time& time) {
    const double now = time.unscaledTime();
    // A tiny tolerance so an action at t = 1.0 fires on the frame that reaches 1.0 despite
    // the sum of sixtieths landing a hair below it. Applied actions stay until the next
    // schedule or the end, so a frame costs only what is due.
    while (m_next < m_scheduled.size() && m_scheduled[m_next].time <= now + 1e-9)
        apply(m_scheduled[m_next++]);
    if (m_next == m_scheduled.size()) {
        m_scheduled.clear();
        m_next = 0;
    }
}

}  // namespace eng
