/*
 * Keeps delayed callbacks in an unsorted list with absolute due times; the start of each frame
 * runs the due ones, earliest first.
 */
#include "platform/framework/timers.hpp"

#include <algorithm>

namespace eng {

TimerId Timers::in(double delaySeconds, std::function<void()> callback, Object* owner) {
    TimerId id{m_next++};
    // A negative delay counts as 0.
    m_timers.push_back(
        {id, m_engine.time().time() + std::max(0.0, delaySeconds), HandlerOwner(owner), std::move(callback)});
    return id;
}

void Timers::cancel(TimerId id) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.id == id; });
}

void Timers::cancelAll(const Object* owner) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.owner.is(owner); });
}

bool Timers::pending(TimerId id) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.id == id; });
}

void Timers::beginFrame() {
    tick(m_engine.time().time());
}

void Timers::tick(double now) {
    // A callback may add or cancel timers, so take one due timer at a time.
    for (;;) {
        auto due = m_timers.end();
        // The strict comparison keeps the first of several equal due times, so ties run in the
        // order they were added.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->due <= now && (due == m_timers.end() || it->due < due->due)) due = it;
        if (due == m_timers.end()) return;
        // Moved out and erased before the call, because the callback may change m_timers and
        // invalidate the iterator; pending() is already false for it by then.
        Timer t = std::move(*due);
        m_timers.erase(due);
        if (t.owner.live() && t.callback) t.callback();
    }
}

}  // namespace eng
