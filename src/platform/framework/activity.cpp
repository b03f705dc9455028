/*
 * Switches an activity on and off: tryStart and tryStop check timing and bound conditions, then
 * hand over to the unconditional start and stop. State and times change before the observer and
 * then the callbacks run, so both see the new state.
 */
#include "platform/framework/activity.hpp"

namespace eng {

bool Activity::tryStart(ActivityArg arg) {
    if (m_active) return false;
    if (now() < m_nextAllowedStart) return false;
    if (!m_startConditions.each([](const Condition& c) { return c(); })) return false;
    start(std::move(arg));
    return true;
}

bool Activity::tryStop() {
    if (!m_active) return false;
    if (now() < m_startTime + MinDuration) {
        // With MinDuration 0.5, a stop asked for at 0.2 s waits here until retryPendingStop finds
        // 0.5 s gone.
        m_stopPending = true;
        return false;
    }
    // Cleared before the conditions are asked, so a stop they refuse is not retried by itself.
    m_stopPending = false;
    if (!m_stopConditions.each([](const Condition& c) { return c(); })) return false;
    stop();
    return true;
}

void Activity::retryPendingStop() {
    if (!m_stopPending) return;
    if (!m_active) {
        m_stopPending = false;
        return;
    }
    if (now() >= m_startTime + MinDuration) tryStop();
}

void Activity::start(ActivityArg arg) {
    if (m_active) return;
    m_argument = std::move(arg);
    m_active = true;
    m_stopPending = false;
    m_startTime = now();
    if (m_observer) m_observer(*this, true);
    m_startCallbacks.each([](const Callback& c) {
        c();
        return true;
    });
    // If a start callback has already stopped the activity, this does nothing.
    if (instant) stop();
}

void Activity::stop() {
    if (!m_active) return;
    m_active = false;
    m_stopPending = false;
    m_nextAllowedStart = now() + MinPause;
    if (m_observer) m_observer(*this, false);
    m_stopCallbacks.each([](const Callback& c) {
        c();
        return true;
    });
}

void Activity::setActive(bool active) {
    if (active)
        start();
    else
        stop();
}

void Activity::removeOwner(const Object* owner) {
    m_startConditions.removeOwner(owner);
    m_stopConditions.removeOwner(owner);
    m_startCallbacks.removeOwner(owner);
    m_stopCallbacks.removeOwner(owner);
}

}  // namespace eng
